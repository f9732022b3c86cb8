// Processor exceptions inside the Windows executable, which no signal can
// provoke: the exception probe (tests/windows/exception_probe.cpp, built with
// every Windows build) performs the program's start-up and then faults on
// purpose. EXAMDRAW_EXCEPTION_PROBE gives its path; it is started through the
// same launcher as the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "expected_text.h"
#include "probe_report.h"
#include "program.h"

namespace e2e {
namespace {

std::string probe_path() {
  const char* probe = std::getenv("EXAMDRAW_EXCEPTION_PROBE");
  return probe != nullptr ? probe : "";
}

// Empty when the probe can run; otherwise why not, and where these cases run.
std::string probe_skip_reason() {
  if (runs_natively())
    return "the native program has no Windows processor exceptions: these cases run as "
           "wine64.WindowsProcessorExceptions.*";
  if (probe_path().empty()) return "needs the Windows exception probe (EXAMDRAW_EXCEPTION_PROBE)";
  return "";
}

RunOptions probe_run(const std::string& fault, const std::filesystem::path& directory) {
  // wine's dbghelp would read the probe's debug information too; without it
  // the names can come only from the program's own reader.
  return {.program = probe_path(),
          .arguments = {fault},
          .environment = {{"WINEDLLOVERRIDES", "dbghelp=d"}},
          .directory = directory};
}

TEST(WindowsProcessorExceptions, EachIsReportedFromTheFaultingRoutine) {
  if (const std::string reason = probe_skip_reason(); !reason.empty()) GTEST_SKIP() << reason;
  struct Case {
    std::string fault;
    int status;  // the low 8 bits of C0000000 hex plus the error number
    std::string line;
    std::string routine;
  };
  const Case cases[] = {
      {"access-violation", 157, "forrtl: severe (157): Program Exception - access violation",
       "read_through_null"},
      {"divide-by-zero", 164, "forrtl: severe (164): Program Exception - integer divide by zero",
       "divide_by_zero"},
      {"stack-overflow", 170, "forrtl: severe (170): Program Exception - stack overflow",
       "recurse_forever"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    TempDir dir;
    const RunResult run = run_program(probe_run(c.fault, dir.path()));
    expect_probe_report(run, c.status, c.line, c.routine, "exception_probe\\.cpp");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(WindowsProcessorExceptions, IgnoredOnRequestTakeTheDefaultCourse) {
  if (const std::string reason = probe_skip_reason(); !reason.empty()) GTEST_SKIP() << reason;
  // The OS ends the process with the exception code, of which the low 8 bits
  // arrive here. No error box may wait for a click meanwhile. (A stack
  // overflow is left out: wine ends such a process with status 1.)
  struct Case {
    std::string fault;
    int status;
  };
  const Case cases[] = {{"access-violation", 0x05}, {"divide-by-zero", 0x94}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    TempDir dir;
    RunOptions options = probe_run(c.fault, dir.path());
    options.environment.emplace_back("FOR_IGNORE_EXCEPTIONS", "yes");
    options.environment.emplace_back("FOR_NOERROR_DIALOGS", "yes");
    const RunResult run = run_program(options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.find("forrtl"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace e2e
