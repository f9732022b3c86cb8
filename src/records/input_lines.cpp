/*
 * Splits the bytes of a ByteSource into lines inside one growable buffer. next_line searches the
 * bytes between start_ and end_ for LF; only when none is there does it move the pending partial
 * line to the front, grow the buffer if it is full, and read more. Each line handed out points
 * into the buffer, so it stays valid only until the next call, which may move or reallocate those
 * bytes.
 */
#include "records/input_lines.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace records {

// The first growth sizes an empty buffer to initial_capacity_, and later ones double it, both
// capped at max_capacity_. With a cap of 300, a 256-byte buffer grows to 300; the next call then
// finds capacity equal to size and returns false, which next_line reports as too_long.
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

LineSource::Status InputLines::next_line(std::string_view& line) {
  if (ended_) return Status::end_of_input;
  // scanned marks where the LF search resumes, so bytes already searched are not searched again
  // after each read.
  std::size_t scanned = start_;
  for (;;) {
    // Taken afresh on each pass because a grow in the previous pass may have reallocated the
    // buffer.
    const char* data = buffer_.data();
    const void* newline =
        scanned < end_ ? std::memchr(data + scanned, '\n', end_ - scanned) : nullptr;
    std::size_t line_end;
    std::size_t next_start;
    if (newline != nullptr) {
      line_end = static_cast<std::size_t>(static_cast<const char*>(newline) - data);
      next_start = line_end + 1;
    } else if (at_end_ && end_ > start_) {
      line_end = end_;
      next_start = end_;
    } else if (at_end_) {
      return Status::end_of_input;
    } else {
      scanned = end_;
      // Keep the pending partial line at the front, then read more.
      if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        scanned -= start_;
        end_ -= start_;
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
          // The min keeps end_ within the buffer even if the source reports more bytes than it was
          // asked for.
          end_ += std::min(chunk.count, buffer_.size() - end_);
          break;
        case ByteSource::Status::end_of_data:
          at_end_ = true;
          break;
        case ByteSource::Status::failed:
          return Status::read_failed;
        case ByteSource::Status::aborted:
          return Status::read_aborted;
      }
      continue;
    }
    std::size_t length = line_end - start_;
    // The CR is stripped only before an LF, so "\x1a\r\n" still yields the one-byte control-Z
    // line.
    if (newline != nullptr && length > 0 && data[line_end - 1] == '\r') --length;
    line = std::string_view(data + start_, length);
    start_ = next_start;
    // start_ has already moved past this line, and ended_ makes every later call return
    // end_of_input.
    if (line.size() == 1 && line[0] == '\x1a') {
      // Whatever follows the control-Z line stays unconsumed, for the give-back.
      ended_ = true;
      return Status::end_of_input;
    }
    return Status::line;
  }
}

}  // namespace records
