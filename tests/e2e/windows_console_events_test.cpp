// Control-C reaching the Windows program under wine, which turns a SIGINT sent
// to the process into the console's control-C event on a thread of its own:
// the console-event handler registered with the OS is what ends the run.
// The native program meets its console events at a terminal (ConsoleEvents).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "expected_text.h"
#include "program.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Reads the pipe until `expected` has arrived (or the deadline passes).
bool wait_for_text(int fd, const std::string& expected, std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::string seen;
  while (seen.find(expected) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 200) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

TEST(WindowsConsoleEvents, ControlCWhileTheGroupCodeIsAwaited) {
  if (program_kind() != ProgramKind::windows)
    GTEST_SKIP() << "wine's console events; the native run has ConsoleEvents";
  TempDir dir;
  // Standard input: a pipe the test keeps open, so that the program waits.
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  fcntl(input[1], F_SETFD, FD_CLOEXEC);
  // Standard output: a named pipe, which the program sees as a pipe (wine
  // cannot cut a file it did not open itself) and the test reads the prompt
  // from. The diagnostic goes to a file through FORT0.
  const fs::path output = dir / "output";
  ASSERT_EQ(mkfifo(output.c_str(), 0600), 0);
  const int prompt = open(output.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(prompt, 0);
  const fs::path errors = dir / "errors.txt";

  const int pid = start_program({.environment = {{"FORT0", errors.string()}},
                                 .directory = dir.path(),
                                 .output_file = output,
                                 .input_descriptor = input[0]});
  close(input[0]);
  const bool prompted = wait_for_text(prompt, kGroupPrompt, run_limit(60));
  kill(pid, SIGINT);
  const RunResult run = wait_for_program(pid);
  close(input[1]);
  close(prompt);

  ASSERT_TRUE(prompted);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(errors), event_line("control-C"));
  // No result file was begun.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().extension(), ".rez") << entry.path();
  }
}

}  // namespace
}  // namespace e2e
