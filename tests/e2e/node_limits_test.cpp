// What only the WebAssembly program under node meets: the limit of its wasm
// memory, and the traps of its code (the processor exceptions of a wasm
// host), which no signal can provoke. The traps come from the trap probe
// (tests/web/trap_probe.cpp, built by the `wasm` preset beside examdraw.js),
// which performs the program's start-up and then traps on purpose;
// EXAMDRAW_TRAP_PROBE gives its path.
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

// Empty when the case can run; otherwise why not.
std::string node_skip_reason() {
  if (program_kind() != ProgramKind::node) {
    return "a matter of the WebAssembly program under node: these cases run as "
           "node.NodeLimits.* (natively the fault injection of tests/fault refuses the "
           "table, and the processor exceptions come from signals)";
  }
  return "";
}

// The largest count the draw takes: a table of 4 x 12485370 bytes, some
// 48 MiB.
constexpr const char* kLargestCount = "12485370";

// Node's limit on the pages (64 KiB) of a wasm memory: 32 MiB, which a normal
// run fits in and the largest table does not.
constexpr const char* kSmallWasmMemory = "--wasm-max-mem-pages=512";

TEST(NodeLimits, TableBeyondTheWasmMemoryIsInsufficientMemory) {
  if (const std::string reason = node_skip_reason(); !reason.empty()) GTEST_SKIP() << reason;
  // The limit must leave room for a normal run, or the case proves nothing.
  {
    TempDir dir;
    const RunResult normal = run_program(
        {.launcher_arguments = {kSmallWasmMemory}, .input = "X1\n30\n", .directory = dir.path()});
    ASSERT_TRUE(normal.exited);
    ASSERT_EQ(normal.status, 0) << normal.err;
    EXPECT_EQ(read_file(dir / result_file_name("X1")).size(), 88u + 29u * 30u);
  }
  TempDir dir;
  const RunResult run = run_program({.launcher_arguments = {kSmallWasmMemory},
                                     .input = std::string("X1\n") + kLargestCount + "\n",
                                     .directory = dir.path()});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 41);  // C0000029 hex
  const std::string head = severe_line(41, "insufficient virtual memory") + kTracebackHeader;
  ASSERT_EQ(run.err.substr(0, head.size()), head) << run.err;
  EXPECT_TRUE(std::regex_search(run.err, std::regex(" +[1-9][0-9]*  run_driver\\.cpp\r\n")))
      << run.err;
  EXPECT_EQ(run.out, kPrompts);
  // The table is created before the result file is opened.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

std::string probe_path() {
  const char* probe = std::getenv("EXAMDRAW_TRAP_PROBE");
  return probe != nullptr ? probe : "";
}

// Empty when the probe can run; otherwise why not. A probe named but not
// built fails in CI, where the `wasm` preset builds it.
std::string probe_skip_reason() {
  if (std::string reason = node_skip_reason(); !reason.empty()) return reason;
  if (probe_path().empty() || !std::filesystem::exists(probe_path())) {
    const std::string reason = "needs the trap probe (EXAMDRAW_TRAP_PROBE, \"" + probe_path() +
                               "\"): cmake --build --preset wasm";
    if (every_tool_required()) ADD_FAILURE() << reason;
    return reason;
  }
  return "";
}

TEST(NodeLimits, EachTrapIsReportedFromTheTrappingRoutine) {
  if (const std::string reason = probe_skip_reason(); !reason.empty()) GTEST_SKIP() << reason;
  struct Case {
    std::string fault;
    int status;  // the low 8 bits of C0000000 hex plus the error number
    std::string line;
    std::string routine;  // as the traceback cuts it, to 17 characters
  };
  const Case cases[] = {
      {"out-of-bounds", 157, "forrtl: severe (157): Program Exception - access violation",
       "read_beyond_memor"},
      {"divide-by-zero", 164, "forrtl: severe (164): Program Exception - integer divide by zero",
       "divide_by_zero"},
      {"unreachable", 168, "forrtl: severe (168): Program Exception - illegal instruction",
       "reach_the_unreach"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    TempDir dir;
    const RunResult run =
        run_program({.program = probe_path(), .input = c.fault + "\n", .directory = dir.path()});
    // The walk starts at the trap, and main follows.
    expect_probe_report(run, c.status, c.line, c.routine, "trap_probe\\.cpp");
    EXPECT_TRUE(std::regex_search(run.err, std::regex("  main +[1-9][0-9]*  trap_probe\\.cpp\r\n")))
        << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(NodeLimits, TrapsIgnoredOnRequestTakeNodesCourse) {
  if (const std::string reason = probe_skip_reason(); !reason.empty()) GTEST_SKIP() << reason;
  // Node ends the process as it ends any script that fails: status 1, and
  // the error it met on the error stream, without a diagnostic.
  TempDir dir;
  const RunResult run = run_program({.program = probe_path(),
                                     .input = "out-of-bounds\n",
                                     .environment = {{"FOR_IGNORE_EXCEPTIONS", "yes"}},
                                     .directory = dir.path()});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("RuntimeError: memory access out of bounds"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("forrtl"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace e2e
