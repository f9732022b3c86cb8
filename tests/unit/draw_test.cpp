#include "run/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "inverse_modulo.h"

namespace run {
namespace {

// Counts the source steps the draw takes.
struct CountedDraw {
  std::vector<std::int32_t> table;
  long steps = 0;
};

CountedDraw draw_from_initial_seeds(std::int32_t n) {
  // Replay: run the draw once, then count how many steps took the source to
  // the same state.
  UniformSource source;
  CountedDraw result;
  result.table.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
  EXPECT_TRUE(assign_problems(result.table, n, source));
  UniformSource replay;
  while (replay.seed1 != source.seed1 || replay.seed2 != source.seed2) {
    replay.next_uniform();
    ++result.steps;
  }
  return result;
}

TEST(Draw, WorkedExamplesFromTheInitialSeeds) {
  const CountedDraw three = draw_from_initial_seeds(3);
  EXPECT_EQ(three.table, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(three.steps, 5);  // candidates 0, 0, 1, 2, 3

  const CountedDraw five = draw_from_initial_seeds(5);
  EXPECT_EQ(five.table, (std::vector<std::int32_t>{2, 3, 5, 4, 1}));
  EXPECT_EQ(five.steps, 30);
}

TEST(Draw, CandidatesFromTheInitialSeedsForThree) {
  UniformSource source;
  std::vector<std::int32_t> candidates;
  for (int i = 0; i < 5; ++i) candidates.push_back(candidate_for(3, source.next_uniform()));
  EXPECT_EQ(candidates, (std::vector<std::int32_t>{0, 0, 1, 2, 3}));
}

TEST(Draw, RoundsHalvesUpAndStaysInRange) {
  struct Case {
    std::int32_t n;
    double u;
    std::int32_t k;
  };
  const Case cases[] = {
      {1, 0.5, 1},                                            // exact half goes up
      {1, 0.5 - 1.0 / 2147483648.0, 0},                       // just below the half
      {2, 0.75, 2},                                           // 1.5 -> 2
      {4, 0.625, 3},                                          // 2.5 -> 3
      {3, 1.0 / 2147483648.0, 0},                             // smallest u
      {7, 2147483562.0 / 2147483648.0, 7},                    // largest u
      {2147483647, 2147483562.0 / 2147483648.0, 2147483561},  // 2147483561.00000004
  };
  for (const Case& c : cases) EXPECT_EQ(candidate_for(c.n, c.u), c.k) << c.n << " " << c.u;
}

TEST(Draw, ProducesPermutationsForManySeedsAndCounts) {
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    for (const std::int32_t n : {1, 2, 3, 10, 97, 1000}) {
      UniformSource source = source_seeded_with(seed * 2654435761u);
      std::vector<std::int32_t> table(static_cast<std::size_t>(n), 0);
      ASSERT_TRUE(assign_problems(table, n, source));
      std::vector<std::int32_t> sorted = table;
      std::sort(sorted.begin(), sorted.end());
      for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i + 1);
    }
  }
}

TEST(Draw, OrderOneTwoComesOutAboutTwiceAsOftenForTwo) {
  int in_order = 0;
  constexpr int kDraws = 30000;
  UniformSource source = source_seeded_with(0x12345678u);
  for (int i = 0; i < kDraws; ++i) {
    std::vector<std::int32_t> table(2, 0);
    assign_problems(table, 2, source);
    in_order += table[0] == 1 ? 1 : 0;
  }
  // Expected share 2/3; a fair draw would give 1/2.
  EXPECT_NEAR(static_cast<double>(in_order) / kDraws, 2.0 / 3.0, 0.02);
}

// The count itself is proposed only by the largest values of the source; at
// the largest one, floor(n * u + 0.5) must still give n up to the bound, and
// never above it, whatever the double rounding of the product does there.
TEST(Draw, LargestDrawableCountIsWhereTheCountStopsBeingProposed) {
  const double largest_u = kLargestSourceValue / 2147483648.0;
  EXPECT_EQ(kLargestDrawableCount, 12485370);
  for (const std::int32_t n : {1, 2, 86, 4194304, 8388608, 12485369, kLargestDrawableCount}) {
    EXPECT_EQ(candidate_for(n, largest_u), n) << n;
  }
  for (const std::int32_t n : {kLargestDrawableCount + 1, kLargestDrawableCount + 2, 16777215,
                               16777216, 100000000, 1073741823, 2147483647}) {
    EXPECT_LT(candidate_for(n, largest_u), n) << n;
  }
  // Every count in between, near the bound where rounding could matter most.
  for (std::int32_t n = kLargestDrawableCount - 100000; n <= kLargestDrawableCount + 100000; ++n) {
    ASSERT_EQ(candidate_for(n, largest_u) == n, n <= kLargestDrawableCount) << n;
  }
}

// The largest value does occur: it is what a step to equal seeds gives.
TEST(Draw, SourceGivesItsLargestValueWhenTheSeedsMeet) {
  UniformSource source;
  source.seed1 = static_cast<std::int32_t>(inverse_modulo(40014, 2147483563));  // steps to 1
  source.seed2 = static_cast<std::int32_t>(inverse_modulo(40692, 2147483399));  // steps to 1
  EXPECT_EQ(source.next_uniform(), kLargestSourceValue / 2147483648.0);
  EXPECT_EQ(source.seed1, 1);
  EXPECT_EQ(source.seed2, 1);
}

TEST(Draw, CountOfZeroOrLessDrawsNothing) {
  for (const std::int32_t n : {0, -1, -2147483647 - 1}) {
    UniformSource source;
    std::vector<std::int32_t> table;
    EXPECT_TRUE(assign_problems(table, n, source));
    EXPECT_EQ(source.seed1, UniformSource{}.seed1);  // no step taken
  }
}

}  // namespace
}  // namespace run
