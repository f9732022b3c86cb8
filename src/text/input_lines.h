// Input lines of the console input stream, split from the bytes it delivers.
//
// A line ends at LF; one CR right before the LF is not part of it; a last line
// without LF is still a line. A line holding only the byte 1A hex (control-Z)
// means end of input, exactly like a stream that has no more bytes. Lines have
// no length limit, and cost no memory for their length: a line is handed out
// in pieces, and only the bytes its reader has not passed yet are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace text {

// Where the bytes come from. A source may deliver fewer bytes than asked
// (one at a time on a pipe, so that nothing past the last line is consumed).
// A chunk of data with no bytes counts as the end of the data.
class ByteSource {
 public:
  enum class Status { data, end_of_data, failed };
  struct Chunk {
    Status status = Status::data;
    std::size_t count = 0;
  };
  virtual Chunk read(char* buffer, std::size_t capacity) = 0;
  virtual ~ByteSource() = default;
};

// What the reader sees: one line at a time, in one piece or in several. A
// source that holds whole lines only needs next_line.
class LineSource {
 public:
  enum class Status { line, end_of_input, read_failed, too_long };
  // Moves to the next line, first reading through what is left of the
  // current one. On Status::line, `piece` holds the line's first bytes (the
  // whole line unless has_more() says otherwise) until the next call.
  virtual Status next_line(std::string_view& piece) = 0;
  // Whether the current line goes on after the last piece handed out.
  virtual bool has_more() const { return false; }
  // Called only when has_more(): forgets the first `used` bytes of the last
  // piece and hands out, in `piece`, the rest of it followed by at least one
  // more byte of the line, or the rest alone when the line ends there.
  virtual Status more_of_line(std::size_t used, std::string_view& piece) {
    piece.remove_prefix(used);
    return Status::line;
  }
  // Reads through the end of the current line, so that the source stands at
  // the start of the next one: what the reader leaves of a line is dropped.
  virtual Status finish_line() { return Status::line; }

 protected:
  ~LineSource() = default;
};

class InputLines final : public LineSource {
 public:
  // `max_capacity` caps the line buffer below what memory allows. The buffer
  // grows only while the bytes its reader still needs fill it (a few); when it
  // cannot, the read gives Status::too_long.
  explicit InputLines(ByteSource& source, std::size_t initial_capacity = 256,
                      std::size_t max_capacity = SIZE_MAX)
      : source_(source),
        initial_capacity_(initial_capacity == 0 ? 1 : initial_capacity),
        max_capacity_(max_capacity) {}

  Status next_line(std::string_view& piece) override;
  bool has_more() const override { return in_line_ && !complete_; }
  Status more_of_line(std::size_t used, std::string_view& piece) override;
  Status finish_line() override;

  // Bytes taken from the source but not yet part of any line handed out.
  std::size_t unconsumed() const { return end_ - start_; }

 private:
  bool grow();  // false when the buffer cannot be enlarged
  // Where the current piece may end, from the bytes read so far.
  void examine();
  // Reads until the piece holds `wanted` bytes or the rest of the line.
  Status fill(std::size_t wanted);
  Status read_more();

  ByteSource& source_;
  std::size_t initial_capacity_;
  std::size_t max_capacity_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;       // first byte not yet handed out (or passed)
  std::size_t end_ = 0;         // one past the last byte read
  std::size_t scanned_ = 0;     // no LF in [start_, scanned_)
  std::size_t piece_end_ = 0;   // one past the last byte known to be the line's
  std::size_t next_start_ = 0;  // where the next line starts, once complete_
  bool in_line_ = false;        // a line has been handed out and not finished
  bool complete_ = false;       // the line ends at piece_end_
  bool at_end_ = false;         // the source has no more bytes
  bool ended_ = false;          // a control-Z line was met
};

}  // namespace text
