// With the clock frozen (libfaketime natively, node_frozen_clock.js under
// node), the seeds depend on the calendar time alone (no milliseconds elapse),
// so the whole result file is predictable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "expected_text.h"
#include "program.h"

namespace e2e {
namespace {

// Where Debian's faketime package puts the library for the architecture the
// tests are built for (tests/CMakeLists.txt, from the toolchain's library
// folder).
const char* const kFakeTimeLibrary = EXAMDRAW_FAKETIME_LIBRARY;
// Its stand-in for the node program, preloaded into node's threads.
const char* const kNodeFrozenClock = EXAMDRAW_NODE_FROZEN_CLOCK;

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

}  // namespace
}  // namespace e2e
