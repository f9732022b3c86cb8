// A cursor over the current input line of a free-form read: one current byte,
// advance(), and an end-of-line marker instead of a byte past the line.
#pragma once

#include <cstddef>
#include <string_view>

#include "records/input_lines.h"

namespace records {

class LineCursor {
 public:
  static constexpr int kEndOfLine = -1;

  explicit LineCursor(LineSource& lines) : lines_(lines) {}

  // Moves to the first byte of the next input line. On anything but
  // Status::line the cursor stands at the end of an empty line.
  LineSource::Status next_line() {
    position_ = 0;
    line_ = {};
    std::string_view line;
    const LineSource::Status status = lines_.next_line(line);
    if (status == LineSource::Status::line) line_ = line;
    return status;
  }

  // The current byte (0..255) or kEndOfLine.
  int current() const { return peek(0); }
  // The byte `ahead` places after the current one, or kEndOfLine.
  int peek(std::size_t ahead = 1) const {
    const std::size_t at = position_ + ahead;
    return at < line_.size() ? static_cast<unsigned char>(line_[at]) : kEndOfLine;
  }
  void advance() {
    if (position_ < line_.size()) ++position_;
  }

  // Token boundaries: the bytes from a mark to the current position. Valid
  // until next_line().
  std::size_t mark() const { return position_; }
  std::string_view since(std::size_t mark) const { return line_.substr(mark, position_ - mark); }

 private:
  LineSource& lines_;
  std::string_view line_;
  std::size_t position_ = 0;
};

}  // namespace records
