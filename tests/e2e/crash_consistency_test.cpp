// A run killed with SIGKILL at any moment leaves a result file that is a
// prefix of whole, valid records: each record reaches the OS in one write the
// moment it is emitted, and nothing waits in the program to be written later.
// The one exception is the kernel's: a write that a fatal signal catches while
// it is copied into the page cache ends at the page boundary it has reached,
// so the file may end at a page boundary with the first part of one record.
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
#include <string_view>
#include <thread>

#include "program.h"
#include "result_records.h"

namespace e2e {
namespace {

constexpr int kStudents = 250000;
constexpr int kRandomKills = 26;
constexpr std::uint32_t kSeed = 20240305;

// Where the runs are killed: by the bytes already in the file, so that the
// moments do not depend on the machine's speed. The named points first (the
// run is certain to be killed there, long before its end), then points spread
// over the whole file by a seeded generator.
struct KillPoint {
  std::string name;
  long long bytes;
  bool certain;  // the run cannot have ended by itself at that point
};

std::vector<KillPoint> kill_points(long long full_size) {
  std::vector<KillPoint> points = {
      {"between the open and the first record (the draw)", 0, true},
      {"after the header", 15, true},
      {"after the three fixed records", 62, true},
      {"a mebibyte into the rows", 1 << 20, true},
  };
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long long> anywhere(0, full_size);
  for (int i = 0; i < kRandomKills; ++i) {
    points.push_back({"seed " + std::to_string(kSeed) + ", point " + std::to_string(i),
                      anywhere(random), false});
  }
  return points;
}

// The longest record of the file: a table row and its line end.
constexpr std::size_t kLongestRecord = 26;

// The content without the first part of a record that the kernel may leave
// at the end of a killed run's file (see the top of the file): only at a page
// boundary and only shorter than a record; anything else is left for the
// record check to refuse.
std::string_view without_cut_at_page_boundary(std::string_view content) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (content.empty() || content.size() % page != 0) return content;
  const std::size_t last_end = content.rfind("\r\n");
  const std::size_t whole = last_end == std::string_view::npos ? 0 : last_end + 2;
  if (content.size() - whole >= kLongestRecord) return content;
  return content.substr(0, whole);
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

  const std::vector<KillPoint> points = kill_points(static_cast<long long>(full_size));
  int killed_inside = 0;
  int cut_by_the_kernel = 0;
  for (const KillPoint& point : points) {
    SCOPED_TRACE(point.name + ": at " + std::to_string(point.bytes) + " bytes");
    TempDir dir;
    const std::filesystem::path file = dir / result_file_name("CK");
    const pid_t child = start_program({.directory = dir.path(), .input_file = answers});
    ASSERT_GT(child, 0);
    const bool killed = kill_when_file_reaches(child, file, point.bytes);
    if (point.certain) {
      EXPECT_TRUE(killed) << "the run ended before it could be killed";
    }
    const std::string content = read_file(file);
    if (killed) {
      EXPECT_GE(static_cast<long long>(content.size()), point.bytes);
    }
    const std::string_view records =
        killed ? without_cut_at_page_boundary(content) : std::string_view(content);
    cut_by_the_kernel += records.size() != content.size();
    const RecordsRead read = read_result_records(records, group, kStudents);
    EXPECT_TRUE(read.valid) << read.problem << " (file of " << content.size() << " bytes)";
    EXPECT_EQ(records.size(), result_records_size(read.whole, kStudents));
    if (!killed) {
      EXPECT_EQ(read.whole, 2u * kStudents + 5) << "the run ended by itself";
    } else if (point.certain) {
      EXPECT_LT(read.whole, 2u * kStudents + 5);
    }
    killed_inside += killed && read.whole > 0 && read.whole < 2u * kStudents + 5;
  }
  RecordProperty("kills_inside_the_file", killed_inside);
  std::cout << "killed " << points.size() << " runs (seed " << kSeed << "), " << killed_inside
            << " of them after the first record and before the last; " << cut_by_the_kernel
            << " with a record cut at a page boundary\n";
}

}  // namespace
}  // namespace e2e
