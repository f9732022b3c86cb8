// A cursor over the current input line of a free-form read: one current byte,
// advance(), and an end-of-line marker instead of a byte past the line. The
// line may come in pieces: the cursor keeps the current byte and the one
// after it in view, and lets the line source forget every byte it passed.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/input_lines.h"

namespace text {

class LineCursor {
 public:
  static constexpr int kEndOfLine = -1;

  explicit LineCursor(LineSource& lines) : lines_(lines) {}

  // Moves to the first byte of the next input line. On anything but
  // Status::line the cursor stands at the end of an empty line.
  LineSource::Status next_line() {
    position_ = 0;
    line_ = {};
    if (failure_ != LineSource::Status::line) return failure_;
    std::string_view piece;
    const LineSource::Status status = lines_.next_line(piece);
    if (status == LineSource::Status::line) {
      line_ = piece;
      keep_next_in_view();
    }
    return status;
  }

  // The current byte (0..255) or kEndOfLine.
  int current() const { return at(position_); }
  // The byte after the current one, or kEndOfLine.
  int peek() const { return at(position_ + 1); }
  void advance() {
    if (position_ < line_.size()) ++position_;
    keep_next_in_view();
  }

  // Reads through the end of the line (what is left of it is dropped). A
  // read that failed while the line was in view is reported here, or by
  // next_line, whichever comes first: the line then ended early in view.
  LineSource::Status finish_line() {
    if (failure_ != LineSource::Status::line) return failure_;
    return lines_.finish_line();
  }

 private:
  int at(std::size_t index) const {
    return index < line_.size() ? static_cast<unsigned char>(line_[index]) : kEndOfLine;
  }

  void keep_next_in_view() {
    while (line_.size() - position_ < 2 && failure_ == LineSource::Status::line &&
           lines_.has_more()) {
      std::string_view piece = line_;
      const LineSource::Status status = lines_.more_of_line(position_, piece);
      position_ = 0;
      if (status != LineSource::Status::line) {
        failure_ = status;
        line_ = {};
        return;
      }
      line_ = piece;
    }
  }

  LineSource& lines_;
  std::string_view line_;
  std::size_t position_ = 0;
  LineSource::Status failure_ = LineSource::Status::line;
};

}  // namespace text
