// With the clock frozen (libfaketime natively, node_frozen_clock.js under
// node), the seeds depend on the calendar time alone (no milliseconds elapse),
// so the whole result file is predictable. With the calendar frozen and the
// elapsed clock running, the table is the draw of the frozen seconds plus the
// milliseconds the run took to its seeding, which the test bounds from what it
// saw of the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "expected_text.h"
#include "program.h"
#include "result_records.h"

namespace e2e {
namespace {

// Where Debian's faketime package puts the library for the architecture the
// tests are built for (tests/CMakeLists.txt, from the toolchain's library
// folder).
const char* const kFakeTimeLibrary = EXAMDRAW_FAKETIME_LIBRARY;
// Its stand-in for the node program, preloaded into node's threads.
const char* const kNodeFrozenClock = EXAMDRAW_NODE_FROZEN_CLOCK;

// Stops Date.now() under node (tests/e2e/node_frozen_calendar.js).
const char* const kNodeFrozenCalendar = EXAMDRAW_NODE_FROZEN_CALENDAR;

// Seconds since 1970 of a moment given as libfaketime takes it, in UTC.
std::uint32_t calendar_seconds_of(const std::string& moment) {
  std::tm fields{};
  strptime(moment.c_str(), "%Y-%m-%d %H:%M:%S", &fields);
  return static_cast<std::uint32_t>(timegm(&fields));
}

// An independent model of the draw, written from the rules, as the oracle.
std::vector<std::int32_t> expected_draw(std::uint32_t v, std::int32_t n) {
  const auto sar = [](std::uint32_t x, int k) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(x) >> k);
  };
  std::uint32_t s1 = sar(v, 16) | (v << 16);
  std::uint32_t s2 = sar(s1, 28) | (s1 << 4);
  const auto into = [](std::uint32_t s, std::uint32_t top) {
    if (s == 0) return top;
    while (s > top) s -= top;
    return s;
  };
  std::int64_t seed1 = into(s1, 2147483562u), seed2 = into(s2, 2147483398u);
  std::vector<std::int32_t> table(static_cast<std::size_t>(n), 0);
  for (std::int32_t i = 0; i < n;) {
    seed1 = seed1 * 40014 % 2147483563;
    seed2 = seed2 * 40692 % 2147483399;
    std::int64_t z = seed1 - seed2;
    if (z < 1) z += 2147483562;
    const auto k = static_cast<std::int32_t>(n * (static_cast<double>(z) / 2147483648.0) + 0.5);
    bool taken = k == 0;
    for (std::int32_t j = 0; j < i; ++j) taken |= table[static_cast<std::size_t>(j)] == k;
    if (!taken) table[static_cast<std::size_t>(i++)] = k;
  }
  return table;
}

std::string row(int order, int problem) {
  const auto field = [](int value) {
    const std::string digits = std::to_string(value);
    return std::string(12 - digits.size(), ' ') + digits;
  };
  return " \r\n" + field(order) + field(problem) + "\r\n";
}

class FrozenClock : public ::testing::Test {
 protected:
  void SetUp() override {
    if (program_kind() == ProgramKind::node) return;
    if (!runs_natively()) GTEST_SKIP() << "libfaketime works on native POSIX runs only";
    if (sanitized_program()) {
      GTEST_SKIP()
          << "libfaketime hangs a sanitized program at start-up (both take over the clocks)";
    }
    if (!std::filesystem::exists(kFakeTimeLibrary)) {
      if (every_tool_required()) {
        FAIL() << "libfaketime not installed: no " << kFakeTimeLibrary
               << " (Debian package faketime)";
      }
      GTEST_SKIP() << "libfaketime not installed: no " << kFakeTimeLibrary
                   << " (Debian package faketime); exact-draw tests skipped";
    }
  }

  // The clock stands at `seconds` since 1970-01-01 00:00:00 UTC, given as a
  // number: libfaketime's date format stops at the year 9999.
  RunResult run_at(std::int64_t seconds, const std::string& input, const TempDir& dir) {
    // Both clocks stand still: the seed adds the milliseconds elapsed since
    // start-up. libfaketime for arm64 (under qemu-user) leaves the monotonic
    // clock running unless told, and under an emulator a few milliseconds do
    // pass before the draw.
    std::vector<std::pair<std::string, std::string>> environment = {
        {"FAKETIME_FMT", "%s"}, {"FAKETIME", std::to_string(seconds)}, {"TZ", "UTC"}};
    RunOptions options{
        .program = preloadable_program_path(), .input = input, .directory = dir.path()};
    if (program_kind() == ProgramKind::node) {
      options.launcher_arguments = {"--require", kNodeFrozenClock};
    } else {
      environment.push_back({"LD_PRELOAD", kFakeTimeLibrary});
      environment.push_back({"DONT_FAKE_MONOTONIC", "0"});
    }
    options.environment = environment;
    return run_program(options);
  }
};

TEST_F(FrozenClock, WholeFileAndConsoleAreExact) {
  struct Case {
    int year, month, day, hour, minute, second;
    std::string date, time;
    std::string group;
    int n;
  };
  const Case cases[] = {
      {2024, 3, 5, 9, 7, 4, "2024-03-05", "09:07:04", "X1", 3},
      {2024, 12, 31, 23, 59, 59, "2024-12-31", "23:59:59", "ABCDEF", 30},
      {2026, 1, 1, 0, 0, 0, "2026-01-01", "00:00:00", "G", 1},
      // Every field at 9, the largest value that is padded with a "0".
      {2029, 9, 9, 9, 9, 9, "2029-09-09", "09:09:09", "G9", 9},
      // The last second of signed 32-bit seconds, and the first past them: the
      // seed's 32 bits turn negative, the calendar goes on.
      {2038, 1, 19, 3, 14, 7, "2038-01-19", "03:14:07", "T31", 5},
      {2038, 1, 19, 3, 14, 8, "2038-01-19", "03:14:08", "T32", 5},
      {2040, 3, 5, 9, 7, 4, "2040-03-05", "09:07:04", "Y2040", 7},
      // 2^32 seconds: the seed's 32 bits are all 0.
      {2106, 2, 7, 6, 28, 16, "2106-02-07", "06:28:16", "Z", 4},
      // A five-digit year: the date text keeps its first 10 characters.
      {10000, 3, 5, 9, 7, 4, "10000-03-0", "09:07:04", "Y10K", 6},
  };
  for (const Case& c : cases) {
    std::tm fields{};
    fields.tm_year = c.year - 1900;
    fields.tm_mon = c.month - 1;
    fields.tm_mday = c.day;
    fields.tm_hour = c.hour;
    fields.tm_min = c.minute;
    fields.tm_sec = c.second;
    const std::int64_t seconds = timegm(&fields);
    const std::string moment = c.date + " " + c.time + " (" + std::to_string(seconds) + " s)";

    TempDir dir;
    const RunResult run = run_at(seconds, c.group + "\n" + std::to_string(c.n) + "\n", dir);
    ASSERT_TRUE(run.exited) << moment;
    EXPECT_EQ(run.status, 0) << moment;
    EXPECT_EQ(run.err, "") << moment;
    EXPECT_EQ(run.out, kPrompts + "\r\n" + c.date + "   " + c.time + "\r\n") << moment;

    // The seed takes the low 32 bits of the seconds.
    const std::vector<std::int32_t> table =
        expected_draw(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)), c.n);

    std::string expected = " GRUPA " + padded_group_code(c.group) + "\r\n\r\n" +
                           " Nr_de_ordine_jurnal  Numar_Problema_Examen\r\n";
    for (int i = 1; i <= c.n; ++i) expected += row(i, table[static_cast<std::size_t>(i - 1)]);
    expected += "\r\n " + c.date + "   " + c.time + "\r\n";
    EXPECT_EQ(read_file(dir / result_file_name(c.group)), expected) << moment;
  }
}

using Clock = std::chrono::steady_clock;

// A run whose answers come late, and the bounds of the milliseconds elapsed
// from the program's start to its seeding that follow from what the test saw
// of it. The program counts them on the monotonic clock, as the test does.
struct LateRun {
  RunResult result;
  bool answered = false;  // the first prompt came, and the answers were sent
  std::int64_t fewest_ms = 0, most_ms = 0;
};

// What a late run is told: its answers, how long after the first prompt they
// come, and, under node, a start gate (node_frozen_calendar.js) held for a
// while before the program's worker may start.
struct LateAnswers {
  std::string answers;
  Clock::duration after_prompt{};
  std::filesystem::path start_gate;  // a FIFO, or empty
  Clock::duration gate_held{};
};

// Reads the program's standard output and error until `done` says so or both
// end; false when the deadline came first.
bool read_until(int out_fd, int err_fd, RunResult& result, const std::function<bool()>& done,
                Clock::time_point deadline) {
  bool out_open = true, err_open = true;
  while (!done()) {
    if (!out_open && !err_open) return true;
    if (Clock::now() > deadline) return false;
    pollfd fds[2] = {{out_open ? out_fd : -1, POLLIN, 0}, {err_open ? err_fd : -1, POLLIN, 0}};
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? out_open : err_open) = false;
      }
    }
  }
  return true;
}

// The program through pipes: its first prompt is awaited, then the answers
// are written once `after_prompt` has passed on the monotonic clock. The
// program started after the test started it, and before the first sign of
// it (its first prompt, or its opening of the start gate); it seeded after the
// answers were sent, and before the test read what follows the prompts.
LateRun run_with_late_answers(const RunOptions& options, const LateAnswers& late) {
  const auto limit = run_limit(180);
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  signal(SIGPIPE, SIG_IGN);
  const Clock::time_point spawned = Clock::now();
  const Clock::time_point deadline = spawned + limit;
  const int pid = spawn_program(options, {.input = in[0],
                                          .output = out[1],
                                          .error = err[1],
                                          .close = {in[0], in[1], out[0], out[1], err[0], err[1]}});
  close(in[0]);
  close(out[1]);
  close(err[1]);
  LateRun run;
  std::optional<Clock::time_point> started_by;
  bool in_time = true;
  if (!late.start_gate.empty()) {
    int gate = -1;
    // No reader yet: the process has not reached the gate.
    while ((gate = open(late.start_gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
           (errno == ENXIO || errno == EINTR) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    in_time = gate >= 0;
    started_by = Clock::now();
    std::this_thread::sleep_until(*started_by + late.gate_held);
    if (gate >= 0) close(gate);
  }
  in_time = in_time && read_until(
                           out[0], err[0], run.result,
                           [&] { return run.result.out.size() >= kGroupPrompt.size(); }, deadline);
  if (in_time && run.result.out.size() >= kGroupPrompt.size()) {
    const Clock::time_point prompted = Clock::now();
    if (!started_by) started_by = prompted;
    std::this_thread::sleep_until(prompted + late.after_prompt);
    const Clock::time_point sent = Clock::now();
    run.answered = write(in[1], late.answers.data(), late.answers.size()) ==
                   static_cast<ssize_t>(late.answers.size());
    close(in[1]);
    in[1] = -1;
    in_time = read_until(
        out[0], err[0], run.result, [&] { return run.result.out.size() > kPrompts.size(); },
        deadline);
    const Clock::time_point stamped = Clock::now();
    run.fewest_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(sent - *started_by).count();
    run.most_ms = std::chrono::ceil<std::chrono::milliseconds>(stamped - spawned).count();
    in_time = in_time && read_until(
                             out[0], err[0], run.result, [] { return false; }, deadline);
  }
  if (!in_time) kill(pid, SIGKILL);
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  const RunResult end = wait_for_program(pid);
  run.result.exited = end.exited;
  run.result.status = end.status;
  run.result.signal = end.signal;
  return run;
}

// The calendar stands still and the elapsed clock runs on. Natively and under
// wine libfaketime stops the calendar of the process it is preloaded into
// (wine's, for the Windows program), and leaves the monotonic clock alone;
// under node the preloaded node_frozen_calendar.js stops Date.now().
class FrozenCalendar : public ::testing::Test {
 protected:
  static constexpr const char* kMoment = "2025-06-02 10:20:30";
  static constexpr std::int32_t kStudents = 30;
  // A tick of wine's elapsed clock may lag the monotonic clock a little.
  static constexpr std::int64_t kClockSlackMs = 20;

  void SetUp() override {
    if (program_kind() == ProgramKind::node) return;
    if (sanitized_program()) {
      GTEST_SKIP()
          << "libfaketime hangs a sanitized program at start-up (both take over the clocks)";
    }
    if (!std::filesystem::exists(kFakeTimeLibrary)) {
      // The 32-bit program in the test VM runs where there is none, by design:
      // its image holds wine alone, and the native and wine64 runs, where CI
      // requires the library, check the seed.
      if (program_kind() == ProgramKind::windows) {
        GTEST_SKIP() << "no libfaketime beside this Windows program (the test VM has none); "
                        "the native and wine64 runs check the seed";
      }
      if (every_tool_required()) {
        FAIL() << "libfaketime not installed: no " << kFakeTimeLibrary
               << " (Debian package faketime)";
      }
      GTEST_SKIP() << "libfaketime not installed: no " << kFakeTimeLibrary
                   << " (Debian package faketime); frozen-calendar tests skipped";
    }
  }

  // A run at kMoment whose answers come late; under node its process waits
  // at a start gate in `dir` first, for as long as `gate_held`.
  LateRun run_late(const TempDir& dir, const std::string& group, Clock::duration after_prompt,
                   Clock::duration gate_held = {}) {
    RunOptions options{.directory = dir.path()};
    LateAnswers late{.answers = group + "\n" + std::to_string(kStudents) + "\n",
                     .after_prompt = after_prompt};
    options.environment = {{"TZ", "UTC"}};
    if (program_kind() == ProgramKind::node) {
      options.launcher_arguments = {"--require", kNodeFrozenCalendar};
      options.environment.push_back(
          {"EXAMDRAW_FROZEN_CALENDAR_MS",
           std::to_string(std::int64_t{calendar_seconds_of(kMoment)} * 1000)});
      late.start_gate = dir / ("start gate " + group);
      late.gate_held = gate_held;
      if (mkfifo(late.start_gate.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
      options.environment.push_back({"EXAMDRAW_START_GATE", late.start_gate.string()});
    } else {
      options.program = preloadable_program_path();
      options.environment.push_back({"LD_PRELOAD", kFakeTimeLibrary});
      options.environment.push_back({"FAKETIME", kMoment});
      options.environment.push_back({"DONT_FAKE_MONOTONIC", "1"});
    }
    return run_with_late_answers(options, late);
  }

  // The table of a run that must have ended normally.
  static std::vector<std::int32_t> table_of(const LateRun& run, const TempDir& dir,
                                            const std::string& group) {
    EXPECT_TRUE(run.answered) << "no first prompt, or the answers could not be sent:\n"
                              << run.result.out << run.result.err;
    EXPECT_TRUE(run.result.exited) << "signal " << run.result.signal;
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.err, "");
    const RecordsRead read = read_result_records(read_file(dir / result_file_name(group)),
                                                 padded_group_code(group), kStudents);
    EXPECT_TRUE(read.valid) << read.problem;
    return read.table;
  }

  // The elapsed milliseconds in the run's bounds whose draw is the table.
  static std::optional<std::int64_t> elapsed_drawing(const std::vector<std::int32_t>& table,
                                                     const LateRun& run) {
    const std::uint32_t seconds = calendar_seconds_of(kMoment);
    for (std::int64_t c = std::max<std::int64_t>(0, run.fewest_ms - kClockSlackMs);
         c <= run.most_ms + kClockSlackMs; ++c) {
      if (expected_draw(seconds + static_cast<std::uint32_t>(c), kStudents) == table) return c;
    }
    return std::nullopt;
  }
};

// The answers come a second after the first prompt: the seed is the frozen
// seconds plus the milliseconds elapsed since the program started, not the
// seconds alone. Under node the process is held a second at a gate before
// the program's worker starts: the elapsed time counts from the process's
// start (node's time origin), not the worker's, and in milliseconds.
TEST_F(FrozenCalendar, SeedAddsTheMillisecondsElapsedSinceStart) {
  TempDir dir;
  const LateRun run = run_late(dir, "LA", std::chrono::seconds(1), std::chrono::seconds(1));
  const std::vector<std::int32_t> table = table_of(run, dir, "LA");
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kStudents));
  EXPECT_NE(table, expected_draw(calendar_seconds_of(kMoment), kStudents))
      << "the table is the draw of the calendar's seconds alone";
  const std::optional<std::int64_t> elapsed = elapsed_drawing(table, run);
  EXPECT_TRUE(elapsed.has_value())
      << "no elapsed time from " << run.fewest_ms << " to " << run.most_ms << " ms gives the table";
  if (elapsed) {
    std::cout << "elapsed at seeding: " << *elapsed << " ms, bounds " << run.fewest_ms << " to "
              << run.most_ms << " ms\n";
  }
}

// Runs one after the other in the same second, each answered later after its
// start than the one before could have seeded: every table differs.
TEST_F(FrozenCalendar, BackToBackRunsDrawDistinctTables) {
  constexpr int kRuns = 4;
  std::vector<std::vector<std::int32_t>> tables;
  std::int64_t latest_seeding_ms = -1;
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    TempDir dir;
    const std::string group = "BB" + std::to_string(i + 1);
    // The first prompt comes after the start: answering once the last run's
    // latest seeding has passed since it is late enough.
    const LateRun run =
        run_late(dir, group, std::chrono::milliseconds(latest_seeding_ms + kClockSlackMs + 1));
    const std::vector<std::int32_t> table = table_of(run, dir, group);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kStudents));
    ASSERT_GT(run.fewest_ms - kClockSlackMs, latest_seeding_ms)
        << "answered too early to tell the runs apart";
    EXPECT_TRUE(elapsed_drawing(table, run).has_value())
        << "no elapsed time from " << run.fewest_ms << " to " << run.most_ms
        << " ms gives the table";
    for (std::size_t j = 0; j < tables.size(); ++j) {
      EXPECT_NE(table, tables[j]) << "the same table as run " << j + 1;
    }
    tables.push_back(table);
    latest_seeding_ms = run.most_ms + kClockSlackMs;
  }
}

}  // namespace
}  // namespace e2e
