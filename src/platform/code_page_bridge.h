// Re-encodes a stream of bytes from one code page into another, as the bytes
// arrive: used where console input is typed in the console's code page but
// file names are made in another (Windows: the console input code page and
// the ANSI code page). OS-free, so that it can be tested anywhere; the code
// pages themselves come from the caller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A pair of code pages: the one the bytes arrive in and the one they leave in.
class CodePages {
 public:
  virtual ~CodePages() = default;
  // Decodes `bytes`, which must be whole characters of the source code page,
  // into UTF-16; false when they are not (an invalid byte, a character cut
  // short).
  virtual bool decode(std::string_view bytes, std::u16string& units) const = 0;
  // Encodes UTF-16 in the target code page; a character that has no form
  // there becomes "?".
  virtual std::string encode(std::u16string_view units) const = 0;
  // The most bytes one character of the source code page takes.
  virtual std::size_t longest_character() const = 0;
};

class CodePageBridge {
 public:
  explicit CodePageBridge(const CodePages& pages) : pages_(pages) {}

  // Takes raw bytes as read. Whole characters are converted at once; the
  // start of a character that may go on in the next read is kept back.
  void feed(std::string_view raw) {
    pending_ += raw;
    convert(false);
  }

  // The end of the data: a character still incomplete becomes "?".
  void finish() { convert(true); }

  // Hands out at most `capacity` converted bytes; returns how many.
  std::size_t take(char* buffer, std::size_t capacity) {
    const std::size_t count = std::min(capacity, converted_.size() - handed_);
    std::copy_n(converted_.data() + handed_, count, buffer);
    handed_ += count;
    if (handed_ == converted_.size()) {
      converted_.clear();
      handed_ = 0;
    }
    return count;
  }

  bool has_converted() const { return handed_ < converted_.size(); }

 private:
  void convert(bool at_end) {
    std::u16string units;
    while (!pending_.empty()) {
      // The longest run of whole characters from the start.
      std::size_t cut = pending_.size();
      while (cut > 0 && !pages_.decode(std::string_view(pending_).substr(0, cut), units)) --cut;
      if (cut > 0) {
        converted_ += pages_.encode(units);
        pending_.erase(0, cut);
        continue;
      }
      // The first byte starts no character with what follows. It may still
      // be the start of one the next read completes, unless the bytes after
      // it rule that out: too many of them, or a control character (a line
      // end never continues a character), or no more data.
      const bool may_continue = !at_end && pending_.size() < pages_.longest_character() &&
                                std::all_of(pending_.begin() + 1, pending_.end(), [](char c) {
                                  return static_cast<unsigned char>(c) >= 0x20;
                                });
      if (may_continue) return;
      converted_ += '?';
      pending_.erase(0, 1);
    }
  }

  const CodePages& pages_;
  std::string pending_;    // read, not yet a whole character
  std::string converted_;  // converted, not all handed out yet
  std::size_t handed_ = 0;
};

}  // namespace platform
