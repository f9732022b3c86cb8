// Streams opened by name on a FIFO or a pipe: console input named by FOR_READ
// sees the end of its writer's data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "program.h"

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
          const auto deadline = Clock::now() + std::chrono::seconds(seconds);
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

const std::string kEndOfFileAt = "forrtl: severe (24): end-of-file during read, unit -4, file ";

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
      EXPECT_EQ(run.err, kEndOfFileAt + name + "\r\n");
      EXPECT_FALSE(fs::exists(dir / result_file_name("X1")));
    } else {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(read_file(dir / result_file_name("X1")).size(), 88u + 29 * 3);
    }
  }
}

}  // namespace
}  // namespace e2e
