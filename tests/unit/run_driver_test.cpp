// The run driver's refusal of a student count (error 179), on both sides of
// each bound. A full draw at the largest accepted count takes minutes, so the
// rule is checked here rather than by a run.
#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "run/draw.h"
#include "run/uniform_source.h"

namespace run {
namespace {

constexpr std::int32_t kLargestInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSmallestInt = std::numeric_limits<std::int32_t>::min();

TEST(CountRefusal, BothSidesOfEachBound) {
  struct Case {
    std::int32_t count;
    bool refused;
  };
  // Counts of 0 or less give an empty table and an empty draw; 12485370 is
  // the largest count the draw can finish; from 2^30 on the table's size in
  // bytes does not fit in 32 bits, so 2^30 - 1 is the last refused only for
  // the draw's sake.
  const Case cases[] = {
      {kSmallestInt, false}, {-1, false},        {0, false},          {1, false},
      {12485369, false},     {12485370, false},  {12485371, true},    {12485372, true},
      {1073741823, true},    {1073741824, true}, {kLargestInt, true},
  };
  for (const Case& c : cases) EXPECT_EQ(count_is_refused(c.count), c.refused) << c.count;
}

// The bound is where the draw stops proposing the count itself at the largest
// value of the source: a count is refused exactly when no candidate can be it.
TEST(CountRefusal, RefusedExactlyWhereTheDrawCouldNeverFinish) {
  const double largest_u = kLargestSourceValue / 2147483648.0;
  for (std::int32_t n = 12485370 - 1000; n <= 12485370 + 1000; ++n) {
    ASSERT_EQ(count_is_refused(n), candidate_for(n, largest_u) != n) << n;
  }
}

}  // namespace
}  // namespace run
