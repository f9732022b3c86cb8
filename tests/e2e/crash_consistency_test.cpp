// A run killed with SIGKILL at any moment leaves a result file that is a
// prefix of whole, valid records: each record reaches the OS in one write the
// moment it is emitted, and nothing waits in the program to be written later.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "program.h"
#include "result_records.h"

namespace e2e {
namespace {

constexpr int kStudents = 250000;
constexpr int kKills = 30;
constexpr std::uint32_t kSeed = 20240305;

// Starts the program in `dir` with the answers file as standard input and its
// output and errors discarded; returns at once.
pid_t start_program(const TempDir& dir, const std::filesystem::path& answers) {
  const std::string program = program_path();
  const pid_t child = fork();
  if (child == 0) {
    const int input = open(answers.c_str(), O_RDONLY);
    const int discard = open("/dev/null", O_WRONLY);
    if (chdir(dir.path().c_str()) != 0 || input < 0 || discard < 0) _exit(127);
    dup2(input, 0);
    dup2(discard, 1);
    dup2(discard, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// The size of the file, or -1 while it does not exist.
long long size_of(const std::filesystem::path& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Waits until the file holds at least `target` bytes (or the program has
// ended), then kills the program. Returns whether the kill came first.
bool kill_when_file_reaches(pid_t child, const std::filesystem::path& file, long long target) {
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return false;
    if (size_of(file) >= target) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(CrashConsistency, KilledRunLeavesWholeRecords) {
  if (!runs_natively()) GTEST_SKIP() << "SIGKILL needs a native POSIX run";
  const std::string group = "CK    ";
  const std::size_t full_size = result_records_size(2 * kStudents + 5, kStudents);
  TempDir answers_dir;
  const std::filesystem::path answers = answers_dir / "answers";
  write_file(answers, "CK\n" + std::to_string(kStudents) + "\n");

  // Kill points spread over the whole file, by the bytes already written, so
  // that the moments do not depend on the machine's speed. Point 0 lands
  // between the open and the first record (the draw).
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long long> target_of(0, static_cast<long long>(full_size));
  int killed_inside = 0;
  for (int kill_number = 0; kill_number < kKills; ++kill_number) {
    const long long target = kill_number == 0 ? 0 : target_of(random);
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", kill " + std::to_string(kill_number) +
                 " at " + std::to_string(target) + " bytes");
    TempDir dir;
    const std::filesystem::path file = dir / result_file_name("CK");
    const pid_t child = start_program(dir, answers);
    ASSERT_GT(child, 0);
    const bool killed = kill_when_file_reaches(child, file, target);
    const std::string content = read_file(file);
    const RecordsRead read = read_result_records(content, group, kStudents);
    EXPECT_TRUE(read.valid) << read.problem << " (file of " << content.size() << " bytes)";
    EXPECT_EQ(content.size(), result_records_size(read.whole, kStudents));
    if (!killed) {
      EXPECT_EQ(read.whole, 2u * kStudents + 5) << "the run ended by itself";
    }
    killed_inside += killed && read.whole > 0 && read.whole < 2u * kStudents + 5;
  }
  RecordProperty("kills_inside_the_file", killed_inside);
  std::cout << "killed " << kKills << " runs (seed " << kSeed << "), " << killed_inside
            << " of them after the first record and before the last\n";
}

}  // namespace
}  // namespace e2e
