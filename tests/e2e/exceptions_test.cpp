// A processor exception delivered while the program waits for an answer.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>

#include "expected_text.h"
#include "program.h"
#include "terminal_session.h"

namespace e2e {
namespace {

TEST(ProcessorExceptions, AccessViolationWhileWaitingForTheGroupCode) {
  if (!runs_natively()) GTEST_SKIP() << "signals are a POSIX matter";
  TempDir dir;
  TerminalSession session({.directory = dir.path()});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for_output(kGroupPrompt));
  ASSERT_TRUE(session.wait_until_waiting());
  // Sent by another process, it carries no fault address: an access violation.
  session.send_signal(SIGSEGV);
  const RunResult run = session.finish();
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.status, 157);  // C000009D hex
  const std::string line = "forrtl: severe (157): Program Exception - access violation\r\n";
  ASSERT_EQ(run.out.substr(0, kGroupPrompt.size() + line.size() + kTracebackHeader.size()),
            kGroupPrompt + line + kTracebackHeader);
  // The walk starts where the run was interrupted and reaches the run driver.
  EXPECT_TRUE(
      std::regex_search(run.out, std::regex("run_assignment +[0-9]+  run_driver\\.cpp\r\n")))
      << run.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace e2e
