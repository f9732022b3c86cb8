// The standard descriptors are found closed or open also where the program
// may hold fewer than three descriptors, and the one-call check of all three
// is refused: each is then asked on its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrlimit = "/usr/bin/prlimit";

TEST(ConsoleStreams, ClosedDescriptorUnderALimitOfTwoDescriptors) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX descriptors)";
  if (sanitized_program()) {
    GTEST_SKIP() << "a sanitizer's run-time needs more than two descriptors to start";
  }
  if (!cross_emulator().empty()) {
    GTEST_SKIP() << "under " << cross_emulator()
                 << " the emulator, not the program, opens the first descriptors (it reads the "
                    "program's file itself): the limit would test the emulator";
  }
  if (!fs::exists(kPrlimit)) {
    if (every_tool_required()) FAIL() << "prlimit not installed (Debian package util-linux)";
    GTEST_SKIP() << "prlimit not installed (apt-get install util-linux)";
  }
  // The closed one is filled with the null device; the console that stands
  // in for it cannot be opened, for want of a descriptor.
  struct Case {
    int closed;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {1, "", "forrtl: severe (30): open failure, unit -1, file CONOUT$\r\n"},
      {0, " Grupa: ", "forrtl: severe (30): open failure, unit -4, file CONIN$\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult run = run_program({.program = kPrlimit,
                                       .arguments = {"--nofile=2", "--", program_path()},
                                       .input = "L1\n3\n",
                                       .directory = dir.path(),
                                       .closed_descriptors = {c.closed},
                                       .without_terminal = true});
    EXPECT_EQ(run.out, c.out) << "descriptor " << c.closed << " closed";
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << "descriptor " << c.closed << " closed";
    EXPECT_EQ(run.status, 30) << "descriptor " << c.closed << " closed";
    EXPECT_TRUE(fs::is_empty(dir.path())) << "descriptor " << c.closed << " closed";
  }
}

}  // namespace
}  // namespace e2e
