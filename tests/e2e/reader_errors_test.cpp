// The teacher's answers through the built program: malformed answers end the
// run with their diagnostic line and status; accepted ones make the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "expected_text.h"
#include "program.h"

namespace e2e {
namespace {

const std::string kEndOfFile = "end-of-file during read";
const std::string kSyntax = "list-directed I/O syntax error";
const std::string kConversion = "input conversion error";

TEST(ReaderErrors, MalformedAnswersEndTheRunWithTheirDiagnostic) {
  struct Row {
    std::string input;
    int status;
    std::string text;
  };
  const Row rows[] = {
      {"", 24, kEndOfFile},
      {"\n  \n\t\n", 24, kEndOfFile},
      {"AB\n", 24, kEndOfFile},
      {"AB\n\x1a\r\n25\n", 24, kEndOfFile},
      {"'AB\nCD\n", 24, kEndOfFile},
      {"12*AB\n", 59, kSyntax},
      {std::string(2050, 'G') + "\n", 59, kSyntax},
      {"AB\n25x\n", 59, kSyntax},
      {"AB\n5-\n", 59, kSyntax},
      {"AB\n((25\n", 59, kSyntax},
      {"AB\n)\n", 59, kSyntax},
      {"AB\n2147483648\n", 64, kConversion},
      {"AB\n5-3\n", 64, kConversion},
      {"AB\n'12'\n", 64, kConversion},
      {"AB\n1.5*3\n", 64, kConversion},
  };
  for (const Row& row : rows) {
    TempDir dir;
    const RunResult run = run_program({.input = row.input, .directory = dir.path()});
    ASSERT_TRUE(run.exited) << row.input;
    EXPECT_EQ(run.status, row.status) << row.input;
    const std::string expected = console_input_failure_line(row.status, row.text);
    EXPECT_TRUE(run.err.starts_with(expected)) << row.input << "\n" << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << row.input;
  }
}

TEST(ReaderErrors, DiagnosticNamesTheReplacementFile) {
  TempDir dir;
  write_file(dir / "answers.txt", "AB\n25x\n");
  const RunResult run =
      run_program({.environment = {{"FOR_READ", "answers.txt"}}, .directory = dir.path()});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 59);
  if (runs_natively()) {
    const std::string file = (std::filesystem::canonical(dir.path()) / "answers.txt").string();
    EXPECT_TRUE(run.err.starts_with(console_input_failure_line(59, kSyntax, file))) << run.err;
  } else {
    // Under a launcher the absolute name is spelled the target system's way.
    const std::string line = run.err.substr(0, run.err.find("\r\n") + 2);
    const std::string head = stream_failure_head(59, kSyntax, kConsoleInputUnit);
    const std::string tail = "answers.txt\r\n";
    EXPECT_TRUE(line.starts_with(head)) << run.err;
    EXPECT_TRUE(line.size() > head.size() + tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
        << run.err;
  }
}

TEST(ReaderErrors, ReadFailureFollowsTheSystemsOwnText) {
  if (!runs_natively()) GTEST_SKIP() << "a directory as standard input is a POSIX case";
  TempDir dir;
  std::filesystem::create_directory(dir / "input");
  const RunResult run = run_program({.directory = dir.path(), .input_file = dir / "input"});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 39);
  // First the system's text for the failure, then the diagnostic.
  const std::size_t first_line_end = run.err.find("\r\n");
  ASSERT_NE(first_line_end, std::string::npos) << run.err;
  EXPECT_TRUE(run.err.starts_with("forrtl: ")) << run.err;
  EXPECT_TRUE(run.err.substr(first_line_end + 2)
                  .starts_with(console_input_failure_line(39, "error during read")))
      << run.err;
}

// Error 22 for the line buffer: the reader keeps only a few bytes of a line,
// so no line, however long, needs more memory than a normal run; the fault
// injection (tests/fault/fault_points_test.cpp) refuses the buffer itself.
TEST(ReaderAnswers, LinesLongerThanMemoryGiveTheResultsOfShortOnes) {
  if (!runs_natively()) GTEST_SKIP() << "the address-space limit is set for a native child";
  constexpr std::uint64_t kLimit = 64u << 20;
  constexpr std::size_t kLong = 128u << 20;  // twice the limit
  TempDir dir;
  // A normal run must fit under the limit, or the limit proves nothing. Only a
  // sanitized program may need more; for any other, needing more is a memory
  // regression, not a reason to skip.
  const RunResult normal =
      run_program({.input = "AB\n1\n", .directory = dir.path(), .address_space_limit = kLimit});
  if (!normal.exited || normal.status != 0) {
    if (sanitized_program()) {
      GTEST_SKIP() << "a sanitized program does not run within " << (kLimit >> 20) << " MiB";
    }
    FAIL() << "a normal run does not fit within " << (kLimit >> 20)
           << " MiB of address space: status " << normal.status << ", signal " << normal.signal
           << "\n"
           << normal.err;
  }
  struct Row {
    const char* what;
    std::string head;
    char filler;  // kLong of them after the head
    std::string tail;
    int status;
    unsigned rows;  // of the result file, when the status is 0
  };
  const Row rows[] = {
      {"a count, then blanks to the line's end", "AB\n3", ' ', "\n", 0, 3},
      {"blanks before the count", "AB\n", ' ', "3\n", 0, 3},
      {"blank lines' worth of blanks before the group", "", ' ', "AB\n3\n", 0, 3},
      {"zeros in front of the count", "AB\n", '0', "3\n", 0, 3},
      {"a real count with its digits far apart", "AB\n0.", '0', "3e134217729\n", 0, 3},
      {"the rest of a line of NULs, then no count", "", '\0', "", 24, 0},
      {"a group code far too long", "", 'x', "\n3\n", 59, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::filesystem::path input = dir / "answers";
    {
      std::ofstream out(input, std::ios::binary | std::ios::trunc);
      out << row.head;
      const std::string block(1u << 20, row.filler);
      for (std::size_t written = 0; written < kLong; written += block.size()) out << block;
      out << row.tail;
    }
    const RunResult run =
        run_program({.directory = dir.path(), .input_file = input, .address_space_limit = kLimit});
    std::filesystem::remove(input);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, row.status) << run.err.substr(0, 200);
    if (row.status == 0) {
      EXPECT_EQ(std::filesystem::file_size(dir / result_file_name("AB")), 88u + 29u * row.rows);
      std::filesystem::remove(dir / result_file_name("AB"));
    }
  }
}

// Error 41 for the reader's value buffer: no address-space limit separates
// that one allocation from the rest of the run, so the fault injection covers
// it: Memory/EveryAllocation.EndsWithAMemoryDiagnosticNeverASignal/single
// (tests/fault/fault_points_test.cpp) fails every allocation of a run in turn,
// the value buffer's included.

TEST(ReaderAnswers, AcceptedAnswersMakeTheFile) {
  struct Row {
    std::string input;
    std::string group;
    unsigned rows;
  };
  const Row rows[] = {
      {"'A B'\n3*25\n", "A B", 25},
      {"\n  \n AB12 extra\n(2\n", "AB12", 2},
      {"'AB\nCD'\n25.9\n", "ABCD", 25},
      {"\"It's\"\n1e1\n", "It's", 10},
      {"x1\r\n  +007 students\r\n", "x1", 7},
      {"12*'X'\nT\n", "X", 0},
      {"ABCDEFGHIJ\n3000000000.0\n", "ABCDEF", 0},
  };
  for (const Row& row : rows) {
    TempDir dir;
    const RunResult run = run_program({.input = row.input, .directory = dir.path()});
    ASSERT_TRUE(run.exited) << row.input;
    EXPECT_EQ(run.status, 0) << row.input << "\n" << run.err;
    EXPECT_EQ(read_file(dir / result_file_name(row.group)).size(), 88u + 29u * row.rows)
        << row.input;
  }
}

}  // namespace
}  // namespace e2e
