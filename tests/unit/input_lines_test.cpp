#include "text/input_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace text {
namespace {

// Delivers `bytes` in chunks of at most `chunk` bytes, then `last` for ever.
class ScriptedBytes final : public ByteSource {
 public:
  ScriptedBytes(std::string bytes, std::size_t chunk, Status last = Status::end_of_data)
      : bytes_(std::move(bytes)), chunk_(chunk), last_(last) {}
  Chunk read(char* buffer, std::size_t capacity) override {
    ++reads;
    if (at_ == bytes_.size()) return {last_, 0};
    const std::size_t count = std::min({capacity, chunk_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return {Status::data, count};
  }
  int reads = 0;

 private:
  std::string bytes_;
  std::size_t chunk_;
  Status last_;
  std::size_t at_ = 0;
};

// The next line whole, piece after piece, as a reader that takes every byte
// of it sees it; then the line is finished.
LineSource::Status whole_line(InputLines& lines, std::string& text) {
  std::string_view piece;
  LineSource::Status status = lines.next_line(piece);
  if (status != LineSource::Status::line) return status;
  text.assign(piece);
  while (lines.has_more()) {
    status = lines.more_of_line(piece.size(), piece);
    if (status != LineSource::Status::line) return status;
    text.append(piece);
  }
  return lines.finish_line();
}

// Every line until the first status other than Status::line.
std::vector<std::string> all_lines(InputLines& lines, LineSource::Status& final_status) {
  std::vector<std::string> result;
  std::string line;
  while ((final_status = whole_line(lines, line)) == LineSource::Status::line) {
    result.push_back(line);
  }
  return result;
}

TEST(InputLines, SplitsAtLineFeedsWhateverTheChunks) {
  struct Row {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"", {}},
      {"AB\nCD\n", {"AB", "CD"}},
      {"AB\r\nCD\r\n", {"AB", "CD"}},
      {"AB\nCD", {"AB", "CD"}},
      {"\n\r\n\n", {"", "", ""}},
      {"AB\r\r\n", {"AB\r"}},  // one carriage return only
      {"AB\r", {"AB\r"}},      // a last line without LF keeps its CR
      {"A\rB\n", {"A\rB"}},
      {std::string("A\0B\n", 4), {std::string("A\0B", 3)}},
      // a line of just control-Z ends the input; nothing after it is a line
      {"\x1a\nMORE\n", {}},
      {"A\n\x1a\r\nB\n", {"A"}},
      {"A\n\x1a", {"A"}},
      {"\x1a\x1a\n \x1a\n\x1a\r\r\nB\n\x1a\n", {"\x1a\x1a", " \x1a", "\x1a\r", "B"}},
  };
  for (const Row& row : rows) {
    for (const std::size_t chunk : {1u, 3u, 4096u}) {
      ScriptedBytes bytes(row.bytes, chunk);
      InputLines lines(bytes, 2);
      LineSource::Status status;
      EXPECT_EQ(all_lines(lines, status), row.lines) << row.bytes << " chunk " << chunk;
      EXPECT_EQ(status, LineSource::Status::end_of_input) << row.bytes;
      std::string_view line;
      EXPECT_EQ(lines.next_line(line), LineSource::Status::end_of_input) << row.bytes;
    }
  }
}

TEST(InputLines, CountsWhatWasReadAheadOfTheLastLine) {
  struct Row {
    std::string bytes;
    std::size_t chunk;
    std::size_t lines_taken;
    std::size_t unconsumed;
  };
  const Row rows[] = {
      {"X1\r\n3\r\nREST\r\n", 4096, 2, 6},
      {"X1\r\n3\r\nREST\r\n", 4096, 1, 9},
      {"X1\r\n3\r\nREST", 4096, 3, 0},
      {"X1\r\n3\r\nREST\r\n", 1, 2, 0},  // byte by byte nothing is read ahead
      {"X1\r\n3\r\nREST\r\n", 5, 1, 1},
      {"A\n\x1a\nB\n", 4096, 2, 2},  // the end-of-input line itself is used
  };
  for (const Row& row : rows) {
    ScriptedBytes bytes(row.bytes, row.chunk);
    InputLines lines(bytes);
    std::string taken;
    for (std::size_t i = 0; i < row.lines_taken; ++i) whole_line(lines, taken);
    EXPECT_EQ(lines.unconsumed(), row.unconsumed) << row.bytes << " after " << row.lines_taken;
  }
}

TEST(InputLines, LongLinesPassThroughASmallBuffer) {
  // A line of any length goes through a buffer of a few bytes: only the bytes
  // its reader has not passed are kept.
  std::string long_line(100000, 'x');
  long_line[50000] = '\r';
  for (const std::size_t chunk : {1u, 7u, 65536u}) {
    ScriptedBytes bytes("AB\n" + long_line + "\r\n\r\r\nCD\n", chunk);
    InputLines lines(bytes, 0, 4);
    LineSource::Status status;
    EXPECT_EQ(all_lines(lines, status), (std::vector<std::string>{"AB", long_line, "\r", "CD"}));
    EXPECT_EQ(status, LineSource::Status::end_of_input);
  }
}

TEST(InputLines, LineDroppedUnreadCostsNothing) {
  // What a reader leaves of a line is read through, not kept.
  ScriptedBytes bytes("AB" + std::string(100000, ' ') + "\nCD\n", 4096);
  InputLines lines(bytes, 4, 4);
  std::string_view piece;
  ASSERT_EQ(lines.next_line(piece), LineSource::Status::line);
  EXPECT_EQ(piece.substr(0, 2), "AB");
  EXPECT_TRUE(lines.has_more());
  ASSERT_EQ(lines.next_line(piece), LineSource::Status::line);
  EXPECT_EQ(piece, "CD");
  EXPECT_FALSE(lines.has_more());
}

TEST(InputLines, BufferTooSmallForTheBytesInViewIsTooLong) {
  // Two bytes in view, and a CR that may be the line's end: three bytes of
  // buffer serve any line. One that cannot have them (memory refused) gives
  // Status::too_long.
  ScriptedBytes fits("A\r\n", 4096);
  InputLines fitting(fits, 1, 3);
  std::string line;
  EXPECT_EQ(whole_line(fitting, line), LineSource::Status::line);
  EXPECT_EQ(line, "A");

  ScriptedBytes too_many("A\r\n", 4096);
  InputLines lines(too_many, 1, 2);
  EXPECT_EQ(whole_line(lines, line), LineSource::Status::too_long);
}

TEST(InputLines, ReadFailuresAreNotTheEnd) {
  ScriptedBytes bytes("A\nB", 4096, ByteSource::Status::failed);
  InputLines lines(bytes);
  std::string line;
  EXPECT_EQ(whole_line(lines, line), LineSource::Status::line);
  EXPECT_EQ(whole_line(lines, line), LineSource::Status::read_failed);
}

TEST(InputLines, EmptyChunkIsTheEndOfTheData) {
  // A source that keeps answering "data, no bytes" must not be asked for ever.
  class Empty final : public ByteSource {
   public:
    Chunk read(char*, std::size_t) override {
      ++reads;
      return {Status::data, 0};
    }
    int reads = 0;
  } empty;
  InputLines lines(empty);
  std::string_view line;
  EXPECT_EQ(lines.next_line(line), LineSource::Status::end_of_input);
  EXPECT_EQ(lines.next_line(line), LineSource::Status::end_of_input);
  EXPECT_EQ(empty.reads, 1);
}

TEST(InputLines, NoReadsAfterTheEnd) {
  ScriptedBytes bytes("A\n\x1a\nB\n", 1);
  InputLines lines(bytes);
  LineSource::Status status;
  all_lines(lines, status);
  const int reads = bytes.reads;
  std::string_view line;
  EXPECT_EQ(lines.next_line(line), LineSource::Status::end_of_input);
  EXPECT_EQ(bytes.reads, reads);
}

}  // namespace
}  // namespace text
