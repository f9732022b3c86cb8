// With the clock frozen (libfaketime), the seeds depend on the calendar time
// alone (no milliseconds elapse), so the whole result file is predictable.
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

  RunResult run_at(const std::string& moment, const std::string& input, const TempDir& dir) {
    return run_program({.program = preloadable_program_path(),
                        .input = input,
                        // Both clocks stand still: the seed adds the milliseconds elapsed
                        // since start-up. libfaketime for arm64 (under qemu-user) leaves the
                        // monotonic clock running unless told, and under an emulator a few
                        // milliseconds do pass before the draw.
                        .environment = {{"LD_PRELOAD", kFakeTimeLibrary},
                                        {"FAKETIME", moment},
                                        {"DONT_FAKE_MONOTONIC", "0"},
                                        {"TZ", "UTC"}},
                        .directory = dir.path()});
  }
};

TEST_F(FrozenClock, WholeFileAndConsoleAreExact) {
  struct Case {
    std::string moment;
    std::string date, time;
    std::string group;
    int n;
  };
  const Case cases[] = {
      {"2024-03-05 09:07:04", "2024-03-05", "09:07:04", "X1", 3},
      {"2024-12-31 23:59:59", "2024-12-31", "23:59:59", "ABCDEF", 30},
      {"2026-01-01 00:00:00", "2026-01-01", "00:00:00", "G", 1},
      // Every field at 9, the largest value that is padded with a "0".
      {"2029-09-09 09:09:09", "2029-09-09", "09:09:09", "G9", 9},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult run = run_at(c.moment, c.group + "\n" + std::to_string(c.n) + "\n", dir);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kPrompts + "\r\n" + c.date + "   " + c.time + "\r\n");

    std::tm fields{};
    strptime(c.moment.c_str(), "%Y-%m-%d %H:%M:%S", &fields);
    const auto seconds = static_cast<std::uint32_t>(timegm(&fields));
    const std::vector<std::int32_t> table = expected_draw(seconds, c.n);

    std::string expected = " GRUPA " + padded_group_code(c.group) + "\r\n\r\n" +
                           " Nr_de_ordine_jurnal  Numar_Problema_Examen\r\n";
    for (int i = 1; i <= c.n; ++i) expected += row(i, table[static_cast<std::size_t>(i - 1)]);
    expected += "\r\n " + c.date + "   " + c.time + "\r\n";
    EXPECT_EQ(read_file(dir / result_file_name(c.group)), expected) << c.moment;
  }
}

}  // namespace
}  // namespace e2e
