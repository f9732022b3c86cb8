// Input lines of the console input stream, split from the bytes it delivers.
//
// A line ends at LF; one CR right before the LF is not part of it; a last line
// without LF is still a line. A line holding only the byte 1A hex (control-Z)
// means end of input, exactly like a stream that has no more bytes. Lines have
// no length limit: the buffer grows by doubling, as far as memory allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace records {

// Where the bytes come from. A source may deliver fewer bytes than asked
// (one at a time on a pipe, so that nothing past the last line is consumed).
// A chunk of data with no bytes counts as the end of the data.
class ByteSource {
 public:
  enum class Status { data, end_of_data, failed, aborted };
  struct Chunk {
    Status status = Status::data;
    std::size_t count = 0;
  };
  virtual Chunk read(char* buffer, std::size_t capacity) = 0;
  virtual ~ByteSource() = default;
};

// What the reader sees: one line at a time.
class LineSource {
 public:
  enum class Status { line, end_of_input, read_failed, read_aborted, too_long };
  // On Status::line, `line` holds the line's bytes until the next call.
  virtual Status next_line(std::string_view& line) = 0;

 protected:
  ~LineSource() = default;
};

class InputLines final : public LineSource {
 public:
  // `max_capacity` caps the line buffer below what memory allows (a line
  // that does not fit then gives Status::too_long).
  explicit InputLines(ByteSource& source, std::size_t initial_capacity = 256,
                      std::size_t max_capacity = SIZE_MAX)
      : source_(source),
        initial_capacity_(initial_capacity == 0 ? 1 : initial_capacity),
        max_capacity_(max_capacity) {}

  Status next_line(std::string_view& line) override;

  // Bytes taken from the source but not yet part of any line handed out.
  std::size_t unconsumed() const { return end_ - start_; }
  // Forgets the unconsumed bytes (after they were given back to the source).
  void drop_unconsumed() { start_ = end_ = 0; }

 private:
  bool grow();  // false when the buffer cannot be enlarged

  ByteSource& source_;
  std::size_t initial_capacity_;
  std::size_t max_capacity_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // one past the last byte read
  bool at_end_ = false;    // the source has no more bytes
  bool ended_ = false;     // a control-Z line was met
};

}  // namespace records
