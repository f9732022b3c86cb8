// A severe failure after the result file was opened: the file stays on disk
// with every record written before the failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "expected_text.h"
#include "program.h"
#include "result_records.h"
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
  ASSERT_TRUE(session.wait_for_output(kGroupPrompt));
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
      std::regex_match(run.out.substr(0, at), std::regex(kPrompts + "forrtl: [^\r\n]+\r\n")))
      << run.out;
  EXPECT_NE(run.out.find(kTracebackHeader, at), std::string::npos);

  ASSERT_TRUE(std::filesystem::exists(file));
  // Whole records only: the three fixed ones, 32 rows of distinct problem
  // numbers from 1..100 each after its one-blank record, and the 33rd row's
  // one-blank record (993 bytes); the 33rd row itself did not fit.
  const std::string content = read_file(file);
  const RecordsRead read = read_result_records(content, "X1    ", 100);
  EXPECT_TRUE(read.valid) << read.problem;
  EXPECT_EQ(read.whole, 3u + 2u * 32u + 1u);
  EXPECT_EQ(read.table.size(), 32u);
}

}  // namespace
}  // namespace e2e
