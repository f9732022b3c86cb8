// A complete normal run: console bytes, result file bytes, exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "program.h"

namespace e2e {
namespace {

// Parses the rows of a result file and checks its fixed records.
std::vector<int> table_of(const std::string& file, const std::string& padded_group, int n) {
  const std::string head =
      " GRUPA " + padded_group + "\r\n\r\n" + " Nr_de_ordine_jurnal  Numar_Problema_Examen\r\n";
  EXPECT_EQ(file.substr(0, head.size()), head);
  std::vector<int> table;
  std::size_t at = head.size();
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(file.substr(at, 3), " \r\n");
    const std::string row = file.substr(at + 3, 26);
    EXPECT_EQ(row.substr(24), "\r\n");
    EXPECT_EQ(std::stoi(row.substr(0, 12)), i);
    EXPECT_EQ(row.substr(0, 12),
              std::string(12 - std::to_string(i).size(), ' ') + std::to_string(i));
    table.push_back(std::stoi(row.substr(12, 12)));
    at += 29;
  }
  EXPECT_EQ(file.substr(at, 2), "\r\n");
  EXPECT_TRUE(std::regex_match(file.substr(at + 2),
                               std::regex(" \\d{4}-\\d\\d-\\d\\d   \\d\\d:\\d\\d:\\d\\d\r\n")));
  return table;
}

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
  ASSERT_EQ(run.out.size(), 62u);
  EXPECT_EQ(run.out.substr(0, 39), " Grupa:  Numar de studenti in grupa: \r\n");
  EXPECT_TRUE(std::regex_match(run.out.substr(39),
                               std::regex("\\d{4}-\\d\\d-\\d\\d   \\d\\d:\\d\\d:\\d\\d\r\n")));

  const std::string file = read_file(dir / result_file_name("X1"));
  ASSERT_EQ(file.size(), 175u);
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
    std::string padded = c.group;
    padded.resize(6, ' ');
    ASSERT_EQ(file.size(), 88u + 29u * static_cast<unsigned>(c.rows)) << c.input;
    EXPECT_TRUE(is_permutation_of_1_to_n(table_of(file, padded, c.rows))) << c.input;
  }
}

TEST(NormalRun, SecondRunReplacesTheFile) {
  TempDir dir;
  ASSERT_EQ(run_program({.input = "R1\n40\n", .directory = dir.path()}).status, 0);
  ASSERT_EQ(read_file(dir / result_file_name("R1")).size(), 88u + 29u * 40u);
  ASSERT_EQ(run_program({.input = "R1\n2\n", .directory = dir.path()}).status, 0);
  EXPECT_EQ(read_file(dir / result_file_name("R1")).size(), 88u + 29u * 2u);
}

}  // namespace
}  // namespace e2e
