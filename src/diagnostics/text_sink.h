// Text assembled in a fixed region of memory, without allocating: the
// diagnostic line and the traceback are built this way, so that the same code
// serves a failure inside a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace diagnostics {

class TextSink {
 public:
  TextSink(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}

  // Appends what fits; `needed` keeps counting past the end, so that a first
  // pass with no space tells the size a text needs.
  void put(std::string_view text);
  void put(char c);
  void put_decimal(std::int64_t value);
  // At least `min_digits` digits, upper or lower case letters.
  void put_hex(std::uint64_t value, std::size_t min_digits, bool upper_case);
  // Left-aligned in `width` characters, cut to `width`.
  void put_left(std::string_view text, std::size_t width);
  // Right-aligned in `width` characters, cut to `width`.
  void put_right(std::string_view text, std::size_t width);

  std::size_t needed() const { return needed_; }
  bool fits() const { return needed_ <= capacity_; }
  std::string_view text() const { return {data_, needed_ < capacity_ ? needed_ : capacity_}; }

  // Drops everything after an earlier size (from needed()).
  void rewind(std::size_t size) { needed_ = size; }

 private:
  char* data_;
  std::size_t capacity_;
  std::size_t needed_ = 0;
};

}  // namespace diagnostics
