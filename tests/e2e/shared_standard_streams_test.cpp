// Standard streams that others share with the program: an output file that
// several runs append to at once, an input pipe set not to wait, an output
// pipe set not to wait, one answers file read by run after run, and the
// names under which Linux reaches the standard streams themselves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expected_text.h"
#include "program.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(SharedOutput, RunsAppendingToOneLogLoseNothing) {
  if (!runs_natively()) {
    GTEST_SKIP() << "needs the native program: a Windows handle onto a descriptor opened for "
                    "appending does not show the appending";
  }
  constexpr int kRuns = 40;
  TempDir log_dir;
  const fs::path log = log_dir / "build.log";
  const std::string older = "older line\r\n";
  write_file(log, older);
  // A folder of its own for each run: each writes its own result file.
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<int> runs;
  for (int i = 0; i < kRuns; ++i) {
    dirs.push_back(std::make_unique<TempDir>());
    write_file(*dirs.back() / "answers", "L" + std::to_string(i) + "\n3\n");
  }
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(start_program({.directory = dirs[i]->path(),
                                  .input_file = *dirs[i] / "answers",
                                  .output_file = log,
                                  .output_mode = OutputMode::append}));
  }
  for (int i = 0; i < kRuns; ++i) {
    const RunResult run = wait_for_program(runs[i]);
    EXPECT_TRUE(run.exited && run.status == 0) << "run " << i << ": " << run.status;
  }
  const std::string content = read_file(log);
  // Every record of every run is there, whole, after the older content; no
  // cut left a hole of NUL bytes.
  EXPECT_EQ(content.substr(0, older.size()), older);
  EXPECT_EQ(content.size(), older.size() + kRuns * kConsoleBytes);
  EXPECT_EQ(occurrences(content, kGroupPrompt), static_cast<std::size_t>(kRuns));
  EXPECT_EQ(occurrences(content, kCountPrompt), static_cast<std::size_t>(kRuns));
  EXPECT_EQ(content.find('\0'), std::string::npos);
}

TEST(SharedOutput, AppendOnlyFileTakesTheRun) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX redirections)";
  TempDir dir;
  const fs::path log = dir / "audit.log";
  const std::string older = "older line\r\n";
  write_file(log, older);
  const std::string quoted = "'" + log.string() + "'";
  if (std::system(("chattr +a " + quoted + " 2>/dev/null").c_str()) != 0) {
    // CI installs e2fsprogs and runs as root on a file system with file
    // attributes: there a refused attribute is a failure, not a reason to skip.
    if (every_tool_required()) {
      FAIL() << "chattr +a failed on " << log
             << " (needs e2fsprogs, root, and a file system with file attributes)";
    }
    GTEST_SKIP() << "needs chattr +a (Debian package e2fsprogs), as root on a file system "
                    "with file attributes";
  }
  // The attribute must go, or the folder cannot be removed.
  struct Unset {
    std::string command;
    ~Unset() {
      // Nothing to do if it fails: the folder then stays behind.
      [[maybe_unused]] const int status = std::system(command.c_str());
    }
  } unset{"chattr -a " + quoted};
  const RunResult run = run_program({.input = "C1\n3\n",
                                     .directory = dir.path(),
                                     .output_file = log,
                                     .output_mode = OutputMode::append});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string content = read_file(log);
  EXPECT_EQ(content.size(), older.size() + kConsoleBytes);
  EXPECT_EQ(content.substr(0, older.size()), older);
  EXPECT_EQ(read_file(dir / result_file_name("C1")).size(), 88u + 29u * 3);
}

TEST(SharedInput, PipeSetNotToWaitGetsItsAnswersLater) {
  int answers[2];
  ASSERT_EQ(pipe(answers), 0);
  // O_NONBLOCK belongs to the pipe's open description, which the program's
  // standard input shares.
  ASSERT_EQ(fcntl(answers[0], F_SETFL, fcntl(answers[0], F_GETFL) | O_NONBLOCK), 0);
  TempDir dir;
  const fs::path out = dir / "console.txt";
  const fs::path errors = dir / "errors.txt";
  const int error_fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(error_fd, 0);
  const int pid = spawn_program(
      {.environment = {{"FOR_PRINT", out.string()}}, .directory = dir.path()},
      {.input = answers[0], .error = error_fd, .close = {answers[0], answers[1], error_fd}});
  close(answers[0]);
  close(error_fd);
  // A program that ended early must fail the checks below, not the test process.
  signal(SIGPIPE, SIG_IGN);
  // The answers come late, the second one more than a second after the first:
  // the program waits for them without spinning on the empty pipe.
  constexpr auto kFirstWait = std::chrono::milliseconds(500);
  constexpr auto kSecondWait = std::chrono::milliseconds(1500);
  std::this_thread::sleep_for(kFirstWait);
  const std::string typed = "N1\n";
  EXPECT_EQ(write(answers[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::this_thread::sleep_for(kSecondWait);
  EXPECT_EQ(write(answers[1], "4\n", 2), 2);
  close(answers[1]);
  const RunResult run = wait_for_program(pid);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  if (runs_natively()) {
    // A wait that returns at once spins a processor for the whole 2 s (1.6 to
    // 1.8 s of processor time measured); waiting in the system takes 0.01 s.
    // (Under a launcher the time would be the launcher's start-up.)
    const double waited = std::chrono::duration<double>(kFirstWait + kSecondWait).count();
    EXPECT_LT(run.cpu_seconds, waited / 8)
        << "processor time " << run.cpu_seconds << " s over a wait of " << waited << " s";
  }
  EXPECT_EQ(read_file(errors), "");
  EXPECT_EQ(read_file(out).substr(0, kGroupPrompt.size()), kGroupPrompt);
  EXPECT_EQ(read_file(out).size(), kConsoleBytes);
  EXPECT_EQ(read_file(dir / result_file_name("N1")).size(), 88u + 29u * 4);
}

// A run for `group` with 3 students whose standard output is a pipe set not
// to wait and filled to its last byte, its answers from a file, its errors
// into errors.txt; the test reads the pipe's other end.
struct FullPipeRun {
  std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
  fs::path errors;
  int reader = -1;
  int pid = -1;
  std::size_t filler = 0;  // the bytes in the pipe before the run's
  std::chrono::steady_clock::time_point started;
};

FullPipeRun start_into_full_pipe(const std::string& group) {
  FullPipeRun run;
  int console[2];
  EXPECT_EQ(pipe(console), 0);
  EXPECT_EQ(fcntl(console[1], F_SETFL, fcntl(console[1], F_GETFL) | O_NONBLOCK), 0);
  for (const std::string block(4096, 'f');;) {
    const ssize_t n = write(console[1], block.data(), block.size());
    if (n <= 0) break;
    run.filler += static_cast<std::size_t>(n);
  }
  while (write(console[1], "f", 1) == 1) ++run.filler;
  run.errors = *run.dir / "errors.txt";
  write_file(*run.dir / "answers.txt", group + "\n3\n");
  const int error_fd = open(run.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int input_fd = open((*run.dir / "answers.txt").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(error_fd, 0);
  EXPECT_GE(input_fd, 0);
  run.started = std::chrono::steady_clock::now();
  run.pid = spawn_program({.directory = run.dir->path()},
                          {.input = input_fd,
                           .output = console[1],
                           .error = error_fd,
                           .close = {console[0], console[1], error_fd, input_fd}});
  close(console[1]);
  close(error_fd);
  close(input_fd);
  run.reader = console[0];
  return run;
}

// O_NONBLOCK on the output pipe belongs to its open description, which the
// program's standard output shares; a full pipe must make the program wait,
// not fail its write.
TEST(SharedOutput, FullPipeSetNotToWaitTakesTheRunLater) {
  // Filled to the last byte by someone else's output.
  const FullPipeRun into = start_into_full_pipe("P1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string received;
  char buffer[65536];
  for (ssize_t n; (n = read(into.reader, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  close(into.reader);
  const RunResult run = wait_for_program(into.pid);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << read_file(into.errors);
  EXPECT_EQ(read_file(into.errors), "");
  ASSERT_EQ(received.size(), into.filler + kConsoleBytes);
  EXPECT_TRUE(is_console_output(received.substr(into.filler)));
  EXPECT_EQ(read_file(*into.dir / result_file_name("P1")).size(), 88u + 29u * 3);
}

// The wait of a full output pipe set not to wait is the system's, as is the
// wait of an empty input pipe: the pipe stays full for a while, then the test
// drains its first page slowly, and all that time the program must sleep, not
// ask again and again whether there is room.
TEST(SharedOutput, FullPipeSetNotToWaitIsWaitedForWithoutSpinning) {
  if (!runs_natively()) {
    GTEST_SKIP() << "needs the native program: under a launcher the processor time would be "
                    "the launcher's start-up";
  }
  const FullPipeRun into = start_into_full_pipe("P2");
  // Full for 1.5 s; then the first page, the least a pipe frees for a writer,
  // in eight reads 60 ms apart. The program's first prompt waits all along.
  constexpr auto kFull = std::chrono::milliseconds(1500);
  constexpr auto kStep = std::chrono::milliseconds(60);
  constexpr std::size_t kPage = 4096, kSip = 512;
  std::this_thread::sleep_until(into.started + kFull);
  std::string received;
  char buffer[65536];
  while (received.size() < kPage) {
    const ssize_t n = read(into.reader, buffer, kSip);
    ASSERT_GT(n, 0);
    received.append(buffer, static_cast<std::size_t>(n));
    if (received.size() < kPage) std::this_thread::sleep_for(kStep);
  }
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - into.started).count();
  for (ssize_t n; (n = read(into.reader, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  close(into.reader);
  const RunResult run = wait_for_program(into.pid);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << read_file(into.errors);
  EXPECT_EQ(read_file(into.errors), "");
  ASSERT_EQ(received.size(), into.filler + kConsoleBytes);
  EXPECT_TRUE(is_console_output(received.substr(into.filler)));
  // Asking again at once spins a processor for the whole wait; a wait in the
  // system costs the run's own few milliseconds. The same bound as the input
  // side's.
  EXPECT_LT(run.cpu_seconds, waited / 8)
      << "processor time " << run.cpu_seconds << " s over a wait of " << waited << " s";
  EXPECT_EQ(read_file(*into.dir / result_file_name("P2")).size(), 88u + 29u * 3);
}

// The position of an answers file that run after run reads from (one group
// each, as a loop over a list of groups does) stands after the second answer
// as soon as it is read, so that a run ended by a signal that no program can
// catch or that this one leaves at its default makes the next run read the
// next group, not one further on.
TEST(SharedInput, RunEndedAfterItsAnswersLeavesTheNextGroupNext) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX signals and FIFOs)";
  std::string answers;
  for (int group = 1; group <= 40; ++group) {
    answers += "GR" + std::string(group < 10 ? "0" : "") + std::to_string(group) + "\n30\n";
  }
  for (const int signal_number : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    write_file(dir / "groups.txt", answers);
    const int input = open((dir / "groups.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    // The first group's result file is a FIFO nobody reads: the run waits in
    // its open, with both answers read, until the signal ends it.
    ASSERT_EQ(mkfifo((dir / result_file_name("GR01")).c_str(), 0600), 0);
    const int pid = start_program({.directory = dir.path(), .input_descriptor = input});
    char state = 0;
    for (int i = 0; i < 1000 && state != 'S'; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      state = process_state(pid);
    }
    // Asleep in the open of the FIFO, not in a read of the answers file.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, signal_number);
    const RunResult ended = wait_for_program(pid);
    EXPECT_FALSE(ended.exited);
    EXPECT_EQ(lseek(input, 0, SEEK_CUR), static_cast<off_t>(std::string("GR01\n30\n").size()));

    const RunResult next = run_program({.directory = dir.path(), .input_descriptor = input});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(fs::exists(dir / result_file_name("GR02")));
    close(input);
  }
}

// /dev/stdin and its kin name the standard stream itself. Opened anew, Linux
// would give a fresh open description of a regular file, at its start and
// without O_APPEND: the run would read the first group again, or write the
// console over a log's older lines. The inherited descriptor is used instead.
TEST(SharedInput, NamesOfTheStandardStreamsUseTheInheritedDescriptor) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (Linux names)";
  for (const std::string name : {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    write_file(dir / "groups.txt", "S1\n3\nS2\n4\nrest\n");
    const int input = open((dir / "groups.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    for (int run = 1; run <= 2; ++run) {
      const RunResult result = run_program({.environment = {{"FOR_READ", name}},
                                            .directory = dir.path(),
                                            .input_descriptor = input});
      EXPECT_EQ(result.status, 0) << result.err;
    }
    EXPECT_EQ(read_file(dir / result_file_name("S1")).size(), 88u + 29u * 3);
    EXPECT_EQ(read_file(dir / result_file_name("S2")).size(), 88u + 29u * 4);
    EXPECT_EQ(lseek(input, 0, SEEK_CUR), 10);
    close(input);
  }
  for (const std::string name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path log = dir / "console.log";
    const std::string older = "older line\r\n";
    write_file(log, older);
    const RunResult result = run_program({.input = "T1\n3\n",
                                          .environment = {{"FOR_PRINT", name}},
                                          .directory = dir.path(),
                                          .output_file = log,
                                          .output_mode = OutputMode::append});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string content = read_file(log);
    ASSERT_EQ(content.size(), older.size() + kConsoleBytes);
    EXPECT_EQ(content.substr(0, older.size()), older);
    EXPECT_TRUE(is_console_output(content.substr(older.size())));
  }
}

}  // namespace
}  // namespace e2e
