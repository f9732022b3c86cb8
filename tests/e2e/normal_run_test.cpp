// A complete normal run: console bytes, result file bytes, exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "expected_text.h"
#include "program.h"
#include "result_records.h"

namespace e2e {
namespace {

// Every record of a whole result file checked; the problem numbers of its rows.
std::vector<int> table_of(const std::string& file, const std::string& padded_group, int n) {
  const RecordsRead read = read_result_records(file, padded_group, n);
  EXPECT_TRUE(read.valid) << read.problem;
  // The records read must number two per row plus five, so three rows give 11.
  EXPECT_EQ(read.whole, 2u * static_cast<std::size_t>(n) + 5u);
  return read.table;
}

// Takes the table by value, so sorting leaves the caller's vector alone. After sorting, position i
// must hold i+1: {3,1,2} passes, while {1,1,3} fails at index 1. An empty table passes.
bool is_permutation_of_1_to_n(std::vector<int> table) {
  std::sort(table.begin(), table.end());
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] != static_cast<int>(i + 1)) return false;
  }
  return true;
}

TEST(NormalRun, ConsoleFileAndStatusForThreeStudents) {
  TempDir dir;
  const RunResult run = run_program({.input = "X1\n3\n", .directory = dir.path()});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(is_console_output(run.out)) << run.out;

  const std::string file = read_file(dir / result_file_name("X1"));
  // 175 bytes is 88 fixed bytes plus 29 per row: 88 + 29 * 3.
  ASSERT_EQ(file.size(), 175u);
  // The group code is checked padded with spaces to six characters.
  EXPECT_TRUE(is_permutation_of_1_to_n(table_of(file, "X1    ", 3)));
  // The console stamp and the file stamp show the same moment.
  EXPECT_EQ(file.substr(152, 21), run.out.substr(39, 21));
}

TEST(NormalRun, FileSizeFollowsTheCount) {
  struct Case {
    std::string input;
    std::string group;
    int rows;
  };
  // A count of zero or a negative count gives a file with no rows, just the 88 fixed bytes.
  const Case cases[] = {
      {"G1\n1\n", "G1", 1}, {"ABCDEF\n30\n", "ABCDEF", 30}, {"Q\n1000\n", "Q", 1000},
      {"E0\n0\n", "E0", 0}, {"NEG\n-5\n", "NEG", 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult run = run_program({.input = c.input, .directory = dir.path()});
    ASSERT_TRUE(run.exited) << c.input;
    EXPECT_EQ(run.status, 0) << c.input;
    const std::string file = read_file(dir / result_file_name(c.group));
    ASSERT_EQ(file.size(), 88u + 29u * static_cast<unsigned>(c.rows)) << c.input;
    EXPECT_TRUE(is_permutation_of_1_to_n(table_of(file, padded_group_code(c.group), c.rows)))
        << c.input;
  }
}

TEST(NormalRun, SecondRunReplacesTheFile) {
  TempDir dir;
  ASSERT_EQ(run_program({.input = "R1\n40\n", .directory = dir.path()}).status, 0);
  ASSERT_EQ(read_file(dir / result_file_name("R1")).size(), 88u + 29u * 40u);
  // The shorter second run must shrink the file from 1248 bytes (88 + 29 * 40) to 146, so nothing
  // of the first run's rows is left behind.
  ASSERT_EQ(run_program({.input = "R1\n2\n", .directory = dir.path()}).status, 0);
  EXPECT_EQ(read_file(dir / result_file_name("R1")).size(), 88u + 29u * 2u);
}

}  // namespace
}  // namespace e2e
