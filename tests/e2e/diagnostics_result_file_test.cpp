// A severe failure after the result file was opened: the file stays on disk
// with every record written before the failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "program.h"
#include "terminal_session.h"

namespace e2e {
namespace {

TEST(SevereAfterOpen, FileKeepsEveryRecordWrittenBefore) {
  if (!runs_natively()) GTEST_SKIP() << "file size limits are a POSIX matter";
  TempDir dir;
  // The file may not grow past 1000 bytes: the header records (62 bytes) and
  // 32 rows (29 bytes each) fit, the 33rd row does not.
  TerminalSession session({.directory = dir.path(), .file_size_limit = 1000});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for_output(" Grupa: "));
  session.type("X1\n100\n");
  const RunResult run = session.finish();
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 38);

  const std::filesystem::path file = dir / result_file_name("X1");
  const std::string failure =
      "forrtl: severe (38): error during write, unit 1, file " + file.string() + "\r\n";
  const std::size_t at = run.out.find(failure);
  ASSERT_NE(at, std::string::npos) << run.out;
  // The OS error line comes first, on a line of its own after the prompts.
  EXPECT_TRUE(
      std::regex_match(run.out.substr(0, at),
                       std::regex(" Grupa:  Numar de studenti in grupa: forrtl: [^\r\n]+\r\n")))
      << run.out;
  EXPECT_NE(run.out.find("Image              PC", at), std::string::npos);

  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string content = read_file(file);
  const std::string head = " GRUPA X1    \r\n\r\n Nr_de_ordine_jurnal  Numar_Problema_Examen\r\n";
  ASSERT_GE(content.size(), head.size() + 32 * 29);
  EXPECT_EQ(content.substr(0, head.size()), head);
  std::set<int> problems;
  for (int i = 1; i <= 32; ++i) {
    const std::string record = content.substr(head.size() + (i - 1) * 29, 29);
    ASSERT_EQ(record.substr(0, 3), " \r\n");
    ASSERT_TRUE(std::regex_match(record.substr(3), std::regex(" {10}[ 0-9]{2} {9}[ 0-9]{3}\r\n")))
        << record;
    EXPECT_EQ(std::stoi(record.substr(3, 12)), i);
    const int problem = std::stoi(record.substr(15, 12));
    EXPECT_GE(problem, 1);
    EXPECT_LE(problem, 100);
    problems.insert(problem);
  }
  EXPECT_EQ(problems.size(), 32u);
}

}  // namespace
}  // namespace e2e
