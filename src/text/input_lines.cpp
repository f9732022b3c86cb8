#include "text/input_lines.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace text {

bool InputLines::grow() {
  const std::size_t size = buffer_.size();
  std::size_t capacity = size == 0 ? initial_capacity_ : size * 2;
  if (capacity / 2 < size) capacity = SIZE_MAX;  // the doubling wrapped around
  capacity = std::min(capacity, max_capacity_);
  if (capacity <= size) return false;
  try {
    buffer_.resize(capacity);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

void InputLines::examine() {
  const char* data = buffer_.data();
  scanned_ = std::max(scanned_, start_);
  const void* newline =
      scanned_ < end_ ? std::memchr(data + scanned_, '\n', end_ - scanned_) : nullptr;
  if (newline != nullptr) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(newline) - data);
    scanned_ = at;
    piece_end_ = at > start_ && data[at - 1] == '\r' ? at - 1 : at;
    next_start_ = at + 1;
    complete_ = true;
    return;
  }
  scanned_ = end_;
  if (at_end_) {
    piece_end_ = next_start_ = end_;
    complete_ = true;
    return;
  }
  // A CR last of all may be the one before the line's LF: it is handed out
  // only once the next byte shows that it is not.
  piece_end_ = end_ > start_ && data[end_ - 1] == '\r' ? end_ - 1 : end_;
  complete_ = false;
}

LineSource::Status InputLines::read_more() {
  // Only what the reader has not passed is kept, at the front.
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    scanned_ -= std::min(scanned_, start_);
    piece_end_ -= std::min(piece_end_, start_);
    next_start_ -= std::min(next_start_, start_);
    start_ = 0;
  }
  if (end_ == buffer_.size() && !grow()) return Status::too_long;
  const ByteSource::Chunk chunk = source_.read(buffer_.data() + end_, buffer_.size() - end_);
  switch (chunk.status) {
    case ByteSource::Status::data:
      if (chunk.count == 0) {
        at_end_ = true;  // no bytes delivered: the end, not a reason to ask again
        break;
      }
      end_ += std::min(chunk.count, buffer_.size() - end_);
      break;
    case ByteSource::Status::end_of_data:
      at_end_ = true;
      break;
    case ByteSource::Status::failed:
      return Status::read_failed;
  }
  return Status::line;
}

LineSource::Status InputLines::fill(std::size_t wanted) {
  examine();
  while (!complete_ && piece_end_ - start_ < wanted) {
    if (const Status status = read_more(); status != Status::line) return status;
    examine();
  }
  return Status::line;
}

LineSource::Status InputLines::next_line(std::string_view& piece) {
  if (ended_) return Status::end_of_input;
  if (const Status status = finish_line(); status != Status::line) return status;
  // Two bytes tell a control-Z line from a line that starts with one.
  if (const Status status = fill(2); status != Status::line) return status;
  if (at_end_ && start_ == end_) return Status::end_of_input;
  if (complete_ && piece_end_ - start_ == 1 && buffer_[start_] == '\x1a') {
    // Whatever follows the control-Z line stays unconsumed, for the give-back.
    ended_ = true;
    start_ = next_start_;
    return Status::end_of_input;
  }
  in_line_ = true;
  piece = std::string_view(buffer_.data() + start_, piece_end_ - start_);
  return Status::line;
}

LineSource::Status InputLines::more_of_line(std::size_t used, std::string_view& piece) {
  start_ += std::min(used, piece_end_ - start_);
  if (const Status status = fill(piece_end_ - start_ + 1); status != Status::line) return status;
  piece = std::string_view(buffer_.data() + start_, piece_end_ - start_);
  return Status::line;
}

LineSource::Status InputLines::finish_line() {
  if (!in_line_) return Status::line;
  while (!complete_) {
    start_ = piece_end_;
    if (const Status status = fill(1); status != Status::line) return status;
  }
  start_ = next_start_;
  in_line_ = false;
  return Status::line;
}

}  // namespace text
