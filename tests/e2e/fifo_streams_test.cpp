// Streams opened by name on a FIFO or a pipe: console input named by FOR_READ
// sees the end of its writer's data, a result file that is a FIFO hands the
// table to its reader (or fails when the reader leaves it unread), console
// output named by FOR_PRINT likewise hands its reader the stamp, and a
// diagnostic log or error file that is a FIFO nobody reads holds nothing up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "expected_text.h"
#include "program.h"
#include "result_records.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Writes `bytes` into the FIFO once a reader has opened it, then closes it.
// Gives up after `seconds` without a reader, so a program that never opens the
// FIFO cannot hang the test.
class FifoWriter {
 public:
  FifoWriter(fs::path fifo, std::string bytes, int seconds = 20)
      : thread_([fifo = std::move(fifo), bytes = std::move(bytes), seconds] {
          const auto deadline = Clock::now() + run_limit(seconds);
          int fd = -1;
          // Without waiting: ENXIO while nobody reads.
          while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
                 Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          if (fd < 0) return;
          fcntl(fd, F_SETFL, 0);
          std::size_t sent = 0;
          while (sent < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
          }
          close(fd);
        }) {}
  ~FifoWriter() { thread_.join(); }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  std::thread thread_;
};

// FOR_READ naming a FIFO or a pipe: the program holds no writing end of its
// own, so the writer's close is the end of input.
TEST(FifoStreams, ForReadOnAFifoOrPipeSeesTheEndOfInput) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX FIFOs)";
  struct Case {
    std::string what;
    bool fifo;  // a FIFO in the directory; otherwise /dev/stdin on the input pipe
    std::string answers;
    int status;
  };
  const Case cases[] = {
      {"FIFO, one answer", true, "X1\n", 24},
      {"FIFO, both answers", true, "X1\n3\n", 0},
      {"/dev/stdin on a pipe, one answer", false, "X1\n", 24},
      {"/dev/stdin on a pipe, both answers", false, "X1\n3\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path fifo = dir / "answers";
    RunResult run;
    const std::string name = c.fifo ? fifo.string() : std::string("/dev/stdin");
    const RunOptions options{.input = c.fifo ? std::string() : c.answers,
                             .environment = {{"FOR_READ", name}, {"FOR_DISABLE_STACK_TRACE", "1"}},
                             .directory = dir.path(),
                             .timeout_seconds = 20};
    if (c.fifo) {
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      FifoWriter writer(fifo, c.answers);
      run = run_program(options);
    } else {
      run = run_program(options);
    }
    ASSERT_TRUE(run.exited) << "killed: the run did not end";
    EXPECT_EQ(run.status, c.status);
    if (c.status == 24) {
      EXPECT_EQ(run.err, console_input_failure_line(24, "end-of-file during read", name));
      EXPECT_FALSE(fs::exists(dir / result_file_name("X1")));
    } else {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(read_file(dir / result_file_name("X1")).size(), 88u + 29 * 3);
    }
  }
}

// Waits until the process sleeps in two readings 20 ms apart (blocked) or has
// ended; returns the last state seen.
char wait_for_sleep_or_end(int pid, int seconds) {
  const auto deadline = Clock::now() + run_limit(seconds);
  int sleeping = 0;
  char state = 0;
  while (Clock::now() < deadline) {
    state = process_state(pid);
    if (state == 'Z' || state == 0) return state;
    sleeping = state == 'S' ? sleeping + 1 : 0;
    if (sleeping == 2) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return state;
}

// The run waits for the reader, then the table arrives whole.
void expect_table_reaches_the_reader(int students) {
  TempDir dir;
  const fs::path fifo = dir / result_file_name("FI");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path answers = dir / "answers.txt";
  write_file(answers, "FI\n" + std::to_string(students) + "\n");

  const int pid = start_program({.directory = dir.path(), .input_file = answers});
  // Without a reader the run must not end, least of all with success.
  const char state = wait_for_sleep_or_end(pid, 20);
  EXPECT_EQ(state, 'S') << "the run did not wait for a reader";

  std::string table;
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  fcntl(fd, F_SETFL, 0);
  const auto deadline = Clock::now() + run_limit(20);
  // A read of 0 before the program's open means no writer yet; after the
  // first bytes it means the program closed the file.
  while (Clock::now() < deadline) {
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      table.append(buffer, static_cast<std::size_t>(n));
    } else if (!table.empty() || process_state(pid) == 'Z') {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  close(fd);
  const RunResult run = wait_for_program(pid);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(table.size(), 88u + 29 * static_cast<std::size_t>(students));
  const RecordsRead read = read_result_records(table, "FI    ", students);
  EXPECT_TRUE(read.valid) << read.problem;
}

// A FIFO at the result file's name: the program waits for a reader, as any
// writer of a FIFO does, and the reader gets the whole table, even one far
// larger than the pipe's buffer.
TEST(FifoStreams, ResultFileThatIsAFifoGoesToItsReader) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX FIFOs)";
  // 3 fits the pipe's buffer: only the wait shows that the table is not lost.
  for (const int students : {3, 3000}) {
    SCOPED_TRACE(students);
    expect_table_reaches_the_reader(students);
  }
}

// A reader that opens the FIFO and leaves without reading: the table sits in
// the pipe's buffer and is lost when the last end closes. The run must not
// end with success then, however small the table.
TEST(FifoStreams, ResultFileLeftUnreadInAFifoIsAWriteFailure) {
  if (program_kind() == ProgramKind::node) {
    GTEST_SKIP() << node_lacks(NodeDifference::fifo_result_left_unread);
  }
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX FIFOs)";
  for (const int students : {3, 1000}) {
    SCOPED_TRACE(students);
    TempDir dir;
    const fs::path fifo = dir / result_file_name("FU");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path answers = dir / "answers.txt";
    write_file(answers, "FU\n" + std::to_string(students) + "\n");
    const fs::path errors = dir / "errors.txt";
    const int error_fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int input_fd = open(answers.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(error_fd, 0);
    ASSERT_GE(input_fd, 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int pid = spawn_program({.directory = dir.path()},
                                  {.input = input_fd, .error = error_fd, .close = {reader}});
    close(input_fd);
    close(error_fd);
    // Wait until the whole table (and the stamp) is in the pipe.
    const std::size_t table = 88u + 29 * static_cast<std::size_t>(students);
    int queued = 0;
    const auto deadline = Clock::now() + run_limit(20);
    while (Clock::now() < deadline && static_cast<std::size_t>(queued) < table &&
           process_state(pid) != 'Z') {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ioctl(reader, FIONREAD, &queued);
    }
    EXPECT_EQ(static_cast<std::size_t>(queued), table);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The table is not taken: the run may not have ended yet.
    EXPECT_NE(process_state(pid), 'Z') << "the run ended with its table unread";
    close(reader);
    const RunResult run = wait_for_program(pid);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 38);
    const std::string expected =
        os_error_line(EPIPE) +
        stream_failure_line(38, "error during write", kResultFileUnit, fifo.string());
    const std::string err = read_file(errors);
    EXPECT_EQ(err.substr(0, expected.size()), expected);
  }
}

// FOR_PRINT naming a FIFO: console output, like the result file, counts only
// once its reader has taken it. A reader that takes the prompts and leaves
// with the stamp unread makes the run end with error 38 for unit -1, after
// the table was written whole; a reader that takes everything, with 0.
TEST(FifoStreams, ConsoleOutputInAFifoCountsOnceItsReaderTookIt) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX FIFOs)";
  struct Case {
    std::string what;
    bool takes_the_stamp;
    int status;
  };
  for (const Case& c : {Case{"reader takes everything", true, 0},
                        Case{"reader leaves the stamp unread", false, 38}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path fifo = dir / "console";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_file(dir / "answers.txt", "FP\n3\n");
    const fs::path errors = dir / "errors.txt";
    const int error_fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int input_fd = open((dir / "answers.txt").c_str(), O_RDONLY | O_CLOEXEC);
    // A reader from the start, so that the run's open does not wait.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(error_fd, 0);
    ASSERT_GE(input_fd, 0);
    ASSERT_GE(reader, 0);
    const int pid = spawn_program(
        {.environment = {{"FOR_PRINT", fifo.string()}, {"FOR_DISABLE_STACK_TRACE", "1"}},
         .directory = dir.path()},
        {.input = input_fd, .error = error_fd, .close = {reader}});
    close(input_fd);
    close(error_fd);
    const std::size_t wanted = c.takes_the_stamp ? kConsoleBytes : kPrompts.size();
    std::string received;
    const auto deadline = Clock::now() + run_limit(30);
    while (received.size() < wanted && Clock::now() < deadline) {
      char buffer[kConsoleBytes];
      const ssize_t n = read(reader, buffer, wanted - received.size());
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
      } else if (process_state(pid) == 'Z') {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (!c.takes_the_stamp) {
      // The rest, the stamp's records, waits in the pipe.
      int queued = 0;
      while (Clock::now() < deadline && queued < static_cast<int>(kConsoleBytes - wanted) &&
             process_state(pid) != 'Z') {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ioctl(reader, FIONREAD, &queued);
      }
      EXPECT_EQ(queued, static_cast<int>(kConsoleBytes - wanted));
      EXPECT_NE(process_state(pid), 'Z') << "the run ended with its stamp unread";
    }
    close(reader);
    const RunResult run = wait_for_program(pid);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(received.substr(0, kPrompts.size()), kPrompts);
    EXPECT_EQ(read_file(dir / result_file_name("FP")).size(), 88u + 29 * 3);
    if (c.takes_the_stamp) {
      EXPECT_TRUE(is_console_output(received));
      EXPECT_EQ(read_file(errors), "");
    } else {
      EXPECT_EQ(read_file(errors),
                os_error_line(EPIPE) + stream_failure_line(38, "error during write",
                                                           kConsoleOutputUnit, fifo.string()));
    }
  }
}

// A log or error file that is a FIFO without a reader cannot be opened without
// waiting for one, which may never come: the diagnostic goes to standard
// error without it, and the run ends with its status.
TEST(FifoStreams, DiagnosticFilesThatAreFifosWithoutReaderHoldNothingUp) {
  if (program_kind() == ProgramKind::node) {
    GTEST_SKIP() << node_lacks(NodeDifference::fifo_diagnostic_file);
  }
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX FIFOs)";
  for (const std::string variable : {"FOR_DIAGNOSTIC_LOG_FILE", "FORT0"}) {
    SCOPED_TRACE(variable);
    TempDir dir;
    const fs::path fifo = dir / "diagnostics";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const RunResult run =
        run_program({.input = "",
                     .environment = {{variable, fifo.string()}, {"FOR_DISABLE_STACK_TRACE", "1"}},
                     .directory = dir.path(),
                     .timeout_seconds = 10});
    ASSERT_TRUE(run.exited) << "killed: the diagnostic waited for a reader";
    EXPECT_EQ(run.status, 24);
    EXPECT_EQ(run.err, console_input_failure_line(24, "end-of-file during read"));
  }
}

}  // namespace
}  // namespace e2e
