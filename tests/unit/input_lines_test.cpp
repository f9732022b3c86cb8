#include "records/input_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace records {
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

// Every line until the first status other than Status::line.
std::vector<std::string> all_lines(InputLines& lines, LineSource::Status& final_status) {
  std::vector<std::string> result;
  std::string_view line;
  while ((final_status = lines.next_line(line)) == LineSource::Status::line) {
    result.emplace_back(line);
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
    std::string_view line;
    for (std::size_t i = 0; i < row.lines_taken; ++i) lines.next_line(line);
    EXPECT_EQ(lines.unconsumed(), row.unconsumed) << row.bytes << " after " << row.lines_taken;
    lines.drop_unconsumed();
    EXPECT_EQ(lines.unconsumed(), 0u);
  }
}

TEST(InputLines, LongLinesGrowTheBuffer) {
  const std::string long_line(100000, 'x');
  for (const std::size_t chunk : {7u, 65536u}) {
    ScriptedBytes bytes("AB\n" + long_line + "\r\nCD\n", chunk);
    InputLines lines(bytes, 0);
    LineSource::Status status;
    EXPECT_EQ(all_lines(lines, status), (std::vector<std::string>{"AB", long_line, "CD"}));
    EXPECT_EQ(status, LineSource::Status::end_of_input);
  }
}

TEST(InputLines, LineBeyondTheLargestBufferIsTooLong) {
  ScriptedBytes fits(std::string(15, 'x') + "\n", 4096);
  InputLines fitting(fits, 4, 16);
  std::string_view line;
  EXPECT_EQ(fitting.next_line(line), LineSource::Status::line);
  EXPECT_EQ(line, std::string(15, 'x'));

  ScriptedBytes too_many("AB\n" + std::string(40, 'x') + "\n", 4096);
  InputLines lines(too_many, 4, 16);
  EXPECT_EQ(lines.next_line(line), LineSource::Status::line);
  EXPECT_EQ(line, "AB");
  EXPECT_EQ(lines.next_line(line), LineSource::Status::too_long);
}

TEST(InputLines, ReadFailuresAreNotTheEnd) {
  using Status = ByteSource::Status;
  const std::pair<Status, LineSource::Status> rows[] = {
      {Status::failed, LineSource::Status::read_failed},
      {Status::aborted, LineSource::Status::read_aborted},
  };
  for (const auto& [source_status, line_status] : rows) {
    ScriptedBytes bytes("A\nB", 4096, source_status);
    InputLines lines(bytes);
    std::string_view line;
    EXPECT_EQ(lines.next_line(line), LineSource::Status::line);
    EXPECT_EQ(lines.next_line(line), line_status);
  }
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
}  // namespace records
