// The traceback's rows of the program's own frames name the executable, the
// routine, the line and the source, read from the program's own debug information: natively and
// in the Windows build, where no dbghelp may help (under wine it is disabled).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "program.h"

namespace e2e {
namespace {

struct Frame {
  std::string routine;  // a regular expression
  std::string source;
};

struct Case {
  std::string name;
  std::string input;
  int status;
  // Frames that must appear in this order, outward from the failure; other
  // rows may come between them.
  std::vector<Frame> chain;
};

// The rows of one run's traceback: the chain of the case must appear among
// the program's own frames, each with every field known.
void expect_chain(const Case& c, const RunResult& run) {
  // A static executable has no loader to name it: the name must still come.
  const std::string image = std::filesystem::path(program_path()).filename().string().substr(0, 17);
  const std::regex row("(.{17})  ([0-9A-F]{8})  (.{17})  (.{10})  ([^\r\n]+)\r\n");
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, c.status);

  std::size_t found = 0;
  for (std::sregex_iterator it(run.err.begin(), run.err.end(), row), end; it != end; ++it) {
    const std::string row_image = std::regex_replace((*it)[1].str(), std::regex(" +$"), "");
    const std::string routine = std::regex_replace((*it)[3].str(), std::regex(" +$"), "");
    const std::string line = (*it)[4].str();
    const std::string source = (*it)[5].str();
    if (source == "Unknown") continue;
    // A frame of the program's own: every field known.
    EXPECT_EQ(row_image, image) << it->str();
    EXPECT_NE(routine, "Unknown") << it->str();
    EXPECT_TRUE(std::regex_match(line, std::regex(" *[1-9][0-9]*"))) << it->str();
    if (found < c.chain.size() && source == c.chain[found].source &&
        std::regex_match(routine, std::regex(c.chain[found].routine))) {
      ++found;
    }
  }
  EXPECT_EQ(found, c.chain.size())
      << "missing from the chain: " << (found < c.chain.size() ? c.chain[found].routine : "")
      << "\n"
      << run.err;
}

const Case kEndOfInput{"end of input at the first prompt",
                       "",
                       24,
                       {{"issue_diagnostic", "issue.cpp"},
                        {"read_free_form", "free_form_reader.cpp"},
                        {"run_assignment", "run_driver.cpp"},
                        {"main", "main.cpp"}}};

TEST(TracebackNames, OwnFramesShowRoutineLineAndSource) {
  const Case cases[] = {
      kEndOfInput,
      {"student count too large for the table",
       "X1\n1073741824\n",
       179,
       {{"issue_diagnostic", "issue.cpp"},
        {"create_table|run_assignment", "run_driver.cpp"},
        {"main", "main.cpp"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options{.input = c.input};
    if (!runs_natively()) options.environment = {{"WINEDLLOVERRIDES", "dbghelp=d"}};
    expect_chain(c, run_program(options));
  }
}

// A chroot or a container may have no /proc, where the executable is
// otherwise found: the name the program was started under must do.
TEST(TracebackNames, OwnFramesAreNamedWithoutProc) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (Linux mount namespaces)";
  if (sanitized_program()) {
    GTEST_SKIP() << "a sanitizer's run-time reads /proc before the program starts";
  }
  if (!cross_emulator().empty()) {
    GTEST_SKIP() << "under " << cross_emulator()
                 << " the program is started by the emulator, which a hidden /proc would test";
  }
  constexpr int kNoMount = 97;
  // /proc covered by an empty file system, in a mount namespace of its own.
  const RunResult run = run_program(
      {.program = "/usr/bin/unshare",
       .arguments = {"--mount", "--propagation", "private", "/bin/sh", "-c",
                     "mount -t tmpfs none /proc 2>/dev/null && test ! -e /proc/self || exit " +
                         std::to_string(kNoMount) + "; exec \"$0\"",
                     program_path()},
       .input = "",
       .timeout_seconds = 30});
  if (run.exited && (run.status == kNoMount || run.err.starts_with("unshare:"))) {
    if (every_tool_required()) FAIL() << "cannot hide /proc (needs root and unshare)";
    GTEST_SKIP() << "cannot hide /proc here (needs root and unshare from util-linux)";
  }
  expect_chain(kEndOfInput, run);
}

}  // namespace
}  // namespace e2e
