// Console streams on the standard descriptors: unread input left for the next
// reader, and closed descriptors replaced by the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "expected_text.h"
#include "program.h"
#include "terminal_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string rest_of(int fd) {
  std::string rest;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    rest.append(buffer, static_cast<std::size_t>(n));
  }
  return rest;
}

// Standard input shared with the test, from a regular file or a pipe, the way
// `(examdraw; cat) < answers` shares it with the next program.
class SharedInput {
 public:
  SharedInput(const TempDir& dir, const std::string& content, bool pipe_it) {
    if (pipe_it) {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) return;
      // Small enough for the pipe's buffer: written whole before the run.
      if (write(ends[1], content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        return;
      }
      close(ends[1]);
      fd_ = ends[0];
    } else {
      write_file(dir / "answers.txt", content);
      fd_ = open((dir / "answers.txt").c_str(), O_RDONLY | O_CLOEXEC);
    }
  }
  ~SharedInput() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

TEST(ConsoleInput, UnreadLinesAreLeftForTheNextReader) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (shared POSIX descriptors)";
  struct Case {
    const char* input;
    int status;
    const char* left;
  };
  const Case cases[] = {
      {"X1\n3\nextra1\nextra2\n", 0, "extra1\nextra2\n"},
      {"\n  \nX1 more\r\n3, 4\r\nnext\r\n", 0, "next\r\n"},
      {"X1\n3", 0, ""},
      {"X1\nabc\nnext\n", 59, "next\n"},  // the failed answer's line is used up too
  };
  for (const bool through_pipe : {false, true}) {
    for (const Case& c : cases) {
      const char* what = through_pipe ? "pipe" : "file";
      TempDir dir;
      const SharedInput input(dir, c.input, through_pipe);
      ASSERT_GE(input.fd(), 0);
      const RunResult run = run_program({.directory = dir.path(), .input_descriptor = input.fd()});
      EXPECT_EQ(run.status, c.status) << what << ": " << c.input;
      EXPECT_EQ(rest_of(input.fd()), c.left) << what << ": " << c.input;
    }
  }
}

TEST(ConsoleStreams, ClosedDescriptorWithoutTerminal) {
  // Node opens /dev/null on a closed standard descriptor before any script
  // runs: the node program tells such a descriptor from an inherited one.
  if (program_kind() == ProgramKind::windows) {
    GTEST_SKIP() << "needs a POSIX program (POSIX descriptors)";
  }
  TempDir dir;
  const RunResult no_output = run_program({.input = "T1\n3\n",
                                           .directory = dir.path(),
                                           .closed_descriptors = {1},
                                           .without_terminal = true});
  EXPECT_EQ(no_output.err.substr(0, 60),
            "forrtl: severe (42): no such device, unit -1, file CONOUT$\r\n");
  EXPECT_EQ(no_output.status, 42);

  const RunResult no_input = run_program({.input = "T2\n3\n",
                                          .directory = dir.path(),
                                          .closed_descriptors = {0},
                                          .without_terminal = true});
  EXPECT_EQ(no_input.out, kGroupPrompt);
  EXPECT_EQ(no_input.err.substr(0, 59),
            "forrtl: severe (42): no such device, unit -4, file CONIN$\r\n");
  EXPECT_EQ(no_input.status, 42);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The null device opened for reading and writing (a shell's `<>/dev/null`) is
// an open standard input with nothing in it, not a closed one.
TEST(ConsoleStreams, NullDeviceOpenBothWaysIsAnEmptyInput) {
  if (program_kind() == ProgramKind::node) {
    GTEST_SKIP() << node_lacks(NodeDifference::null_device_both_ways);
  }
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX descriptors)";
  TempDir dir;
  const int null_device = open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(null_device, 0);
  const RunResult run = run_program({.directory = dir.path(), .input_descriptor = null_device});
  close(null_device);
  EXPECT_EQ(run.out, kGroupPrompt);
  EXPECT_EQ(run.err.substr(0, 68),
            "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\n");
  EXPECT_EQ(run.status, 24);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ConsoleStreams, ClosedStandardOutputWritesToTheTerminal) {
  if (program_kind() == ProgramKind::windows) {
    GTEST_SKIP() << "needs a POSIX program (POSIX terminals)";
  }
  TempDir dir;
  write_file(dir / "answers.txt", "T3\n3\n");
  TerminalSession session({.directory = dir.path(),
                           .input_file = dir / "answers.txt",
                           .closed_descriptors = {1},
                           .error_apart = true});
  if (!session.started()) {
    // CI runs where /dev/ptmx gives terminals: there a missing one is a failure.
    if (every_tool_required()) FAIL() << "no pseudo-terminal available (openpty failed)";
    GTEST_SKIP() << "no pseudo-terminal available";
  }
  const RunResult run = session.finish(60);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(is_console_output(run.out)) << run.out;
  EXPECT_EQ(read_file(dir / result_file_name("T3")).size(), 175u);
  EXPECT_TRUE(std::regex_match(read_file(dir / result_file_name("T3")).substr(0, 15),
                               std::regex(" GRUPA T3    \r\n")));
}

}  // namespace
}  // namespace e2e
