// One answers file for a list of groups, read run after run through one
// shared file position (`while examdraw; do :; done < groups`): however a run
// ends, the position it leaves is a group boundary, so that the next run
// draws this group again or the next one, never a group cut in two and never
// one further on. A run stopped by a signal that leaves no closing (SIGTERM,
// SIGKILL) is the hard case: the position may not stand anywhere else at any
// instant of the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "expected_text.h"
#include "program.h"
#include "result_records.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Group {
  std::string code;  // six characters: no padding in the file name
  int count;
  off_t start;  // where its first answer begins in the answers file
  off_t end;    // just after its second answer
};

// GR0001 to GR0040, each with a count of its own (small: a table stays well
// under a page, so a kill never leaves one cut by the kernel).
std::vector<Group> answer_groups(int groups, std::string& answers) {
  std::vector<Group> result;
  for (int n = 1; n <= groups; ++n) {
    Group group;
    group.code = std::string("GR00") + (n < 10 ? "0" : "") + std::to_string(n);
    group.count = 60 + n;
    group.start = static_cast<off_t>(answers.size());
    answers += group.code + "\n" + std::to_string(group.count) + "\n";
    group.end = static_cast<off_t>(answers.size());
    result.push_back(group);
  }
  return result;
}

// Where a run is stopped. Console output goes into a pipe: either one with
// only `free_bytes` of room, which the run fills and then waits in its next
// write for ever (stopped there, at a known step of the run), or an empty one
// the test drains, and the run is stopped once `seen_bytes` of it arrived or
// once the result file has `file_bytes` (-1: not asked).
struct Instant {
  std::string name;
  int free_bytes = -1;  // -1: a pipe with room for everything
  int seen_bytes = -1;
  long file_bytes = -1;
};

const std::vector<Instant>& instants() {
  static const std::vector<Instant> list = {
      {"at spawn", -1, 0, -1},
      {"waiting to write the first prompt", 0, -1, -1},
      {"waiting to write the second prompt", 8, -1, -1},
      {"waiting to write the stamp's empty record", 37, -1, -1},
      {"waiting to write the console stamp", 39, -1, -1},
      {"the first prompt seen", -1, 8, -1},
      {"the second prompt seen", -1, 37, -1},
      {"the stamp's empty record seen", -1, 39, -1},
      {"the whole console output seen", -1, 62, -1},
      {"the result file created", -1, -1, 0},
      {"the result file half written", -1, -1, 1500},
  };
  return list;
}

bool ended(int pid) {
  const char state = process_state(pid);
  return state == 0 || state == 'Z';
}

// Bytes now waiting in the pipe.
int queued(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

// A pipe whose writing end has exactly `free_bytes` of room: its capacity
// less that, already written. Page by page, so that each page fills a slot of
// the pipe and the rest shares the last one with what the program writes.
bool fill_pipe_leaving(int write_end, int free_bytes, int& filled) {
  const long page = sysconf(_SC_PAGESIZE);
  fcntl(write_end, F_SETPIPE_SZ, static_cast<int>(page));
  const int capacity = fcntl(write_end, F_GETPIPE_SZ);
  if (capacity < free_bytes + 1) return false;
  filled = capacity - free_bytes;
  const std::string page_of_filler(static_cast<std::size_t>(page), 'f');
  for (int left = filled; left > 0;) {
    const int piece = static_cast<int>(std::min<long>(left, page));
    if (write(write_end, page_of_filler.data(), static_cast<std::size_t>(piece)) != piece) {
      return false;
    }
    left -= piece;
  }
  return true;
}

// The size of the file, or -1 while it does not exist.
long size_of(const fs::path& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// The console record sizes of a run: the prompts, the stamp's empty record,
// the stamp. What a pipe with `free_bytes` of room takes before it is full.
int bytes_fitting(int free_bytes) {
  int taken = 0;
  for (const int record : {8, 29, 2, 23}) {
    if (taken + record > free_bytes) break;
    taken += record;
  }
  return taken;
}

// Runs the program on the shared answers and stops it with `signal_number`
// at the instant. Returns whether the signal ended it (false: it ended first).
bool run_and_stop(const fs::path& dir, int input, const Group& group, const Instant& instant,
                  int signal_number) {
  int console[2];
  if (pipe2(console, O_CLOEXEC) != 0) return false;
  int filled = 0;
  if (instant.free_bytes >= 0 && !fill_pipe_leaving(console[1], instant.free_bytes, filled)) {
    ADD_FAILURE() << "cannot leave " << instant.free_bytes << " bytes free in a pipe";
    close(console[0]);
    close(console[1]);
    return false;
  }
  const int pid = spawn_program({.directory = dir},
                                {.input = input, .output = console[1], .close = {console[0]}});
  close(console[1]);
  const auto deadline = Clock::now() + run_limit(60);  // a wait for the program's evidence
  const fs::path table = dir / result_file_name(group.code);
  std::string seen;
  if (instant.free_bytes >= 0) {
    // The records that fit are in the pipe, and the run sleeps in the write
    // of the next one (two looks in a row, in case a look caught it between
    // two steps).
    const int expected = filled + bytes_fitting(instant.free_bytes);
    int asleep = 0;
    while (Clock::now() < deadline && !ended(pid) && asleep < 2) {
      asleep = queued(console[0]) == expected && process_state(pid) == 'S' ? asleep + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(asleep, 2) << instant.name << ": the run did not wait in its write";
  } else {
    while (Clock::now() < deadline && !ended(pid)) {
      if (static_cast<int>(seen.size()) >= instant.seen_bytes && instant.seen_bytes >= 0) break;
      if (instant.file_bytes >= 0 && size_of(table) >= instant.file_bytes) break;
      pollfd ready{console[0], POLLIN, 0};
      if (poll(&ready, 1, 1) > 0) {
        char buffer[256];
        const ssize_t n = read(console[0], buffer, sizeof buffer);
        if (n > 0) seen.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  kill(pid, signal_number);
  close(console[0]);
  const RunResult run = wait_for_program(pid);
  if (run.exited) {
    // Ended by itself before the signal: only a whole run may do that.
    EXPECT_EQ(run.status, 0) << instant.name << ": " << run.err;
    return false;
  }
  EXPECT_EQ(run.signal, signal_number) << instant.name;
  return true;
}

// Every table in the folder is named after one of the groups and holds that
// group's records, whole as far as they go.
void expect_tables_of_their_own_groups(const fs::path& dir, const std::vector<Group>& groups) {
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const auto own = std::find_if(groups.begin(), groups.end(), [&name](const Group& group) {
      return name == result_file_name(group.code);
    });
    ASSERT_NE(own, groups.end()) << "a table of no group: \"" << name << "\"";
    const RecordsRead read = read_result_records(read_file(entry.path()), own->code, own->count);
    EXPECT_TRUE(read.valid) << name << ": " << read.problem;
  }
}

// Where the position stands: the index of the group it is the start of
// (groups.size() at the end of the answers), or -1 inside a group.
int boundary_at(const std::vector<Group>& groups, off_t position) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].start == position) return static_cast<int>(i);
  }
  return position == groups.back().end ? static_cast<int>(groups.size()) : -1;
}

TEST(SharedPosition, RunsStoppedAnywhereLeaveItOnAGroupBoundary) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX signals and pipes)";
  signal(SIGPIPE, SIG_IGN);
  std::string answers;
  const std::vector<Group> groups = answer_groups(40, answers);
  TempDir dir;
  TempDir answers_dir;
  write_file(answers_dir / "groups.txt", answers);
  const int input = open((answers_dir / "groups.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);

  int runs = 0;
  int stopped = 0;
  int at = 0;  // the group the next run reads
  // The instants and both signals in turn, until every group has been passed.
  for (std::size_t step = 0; at < static_cast<int>(groups.size()); ++step) {
    const Instant& instant = instants()[(step / 2) % instants().size()];
    const int signal_number = step % 2 == 0 ? SIGTERM : SIGKILL;
    SCOPED_TRACE("run " + std::to_string(runs + 1) + " on " + groups[at].code + ", " +
                 instant.name + ", " + (signal_number == SIGTERM ? "SIGTERM" : "SIGKILL"));
    stopped += run_and_stop(dir.path(), input, groups[at], instant, signal_number);
    ++runs;
    const off_t position = lseek(input, 0, SEEK_CUR);
    const int next = boundary_at(groups, position);
    ASSERT_NE(next, -1) << "the position " << position << " is inside a group";
    ASSERT_TRUE(next == at || next == at + 1)
        << "the run on group " << at + 1 << " left the position at group " << next + 1;
    expect_tables_of_their_own_groups(dir.path(), groups);
    ASSERT_LT(runs, 40 * static_cast<int>(instants().size()))
        << "the runs do not get through the groups";
    at = next;
  }
  close(input);
  std::cout << runs << " runs over " << groups.size() << " groups, " << stopped
            << " of them stopped by the signal\n";
}

// A console event while the second answer is read (a regular file with a
// long run of blank lines between the answers) ends the run before its
// dialogue is finished: it leaves the position where the run found it, as a
// kill would, and the next run draws this group again. Ended after the
// answers instead (the reading was done when the event came), the run leaves
// it after the group, with the group's table begun.
TEST(SharedPosition, ConsoleEventDuringTheSecondAnswerLeavesTheGroupForTheNextRun) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX signals and pipes)";
  signal(SIGPIPE, SIG_IGN);
  const std::string first = "GE0001\n" + std::string(16 << 20, '\n') + "7\n";
  struct Case {
    int signal_number;
    int status;
    std::string event;
  };
  for (const Case& c : {Case{SIGINT, 0, "control-C"}, Case{SIGHUP, 2, "window-CLOSE"}}) {
    SCOPED_TRACE(c.event);
    TempDir dir;
    write_file(dir / "groups.txt", first + "GE0002\n3\n");
    const int input = open((dir / "groups.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    int console[2];
    ASSERT_EQ(pipe2(console, O_CLOEXEC), 0);
    const int error_fd =
        open((dir / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(error_fd, 0);
    const int pid = spawn_program(
        {.directory = dir.path()},
        {.input = input, .output = console[1], .error = error_fd, .close = {console[0]}});
    close(console[1]);
    close(error_fd);
    // The second prompt is out: the run reads the blank lines now.
    std::string seen;
    const auto deadline = Clock::now() + run_limit(60);
    while (seen.size() < kPrompts.size() && Clock::now() < deadline) {
      char buffer[64];
      const ssize_t n = read(console[0], buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    ASSERT_EQ(seen.substr(0, kPrompts.size()), kPrompts);
    kill(pid, c.signal_number);
    const RunResult run = wait_for_program(pid);
    close(console[0]);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(read_file(dir / "errors.txt"), event_line(c.event));
    const off_t position = lseek(input, 0, SEEK_CUR);
    const bool table_begun = fs::exists(dir / result_file_name("GE0001"));
    if (table_begun) {
      EXPECT_EQ(position, static_cast<off_t>(first.size()));
    } else {
      EXPECT_EQ(position, 0) << "of " << first.size() << " bytes of the first group";
    }
    close(input);
  }
}

}  // namespace
}  // namespace e2e
