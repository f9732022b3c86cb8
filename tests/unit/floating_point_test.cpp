// The floating-point environment the run relies on (the draw's rounding).
#include <gtest/gtest.h>

#include <cfenv>

#include "platform/process.h"

namespace platform {
namespace {

TEST(FloatingPointEnvironment, RoundsToNearestWithEveryExceptionMasked) {
  // Start from the opposite: rounding upwards, a trap enabled.
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
#if defined(__GLIBC__)
  feenableexcept(FE_DIVBYZERO | FE_INVALID);
#endif
  set_floating_point_environment();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
#if defined(__GLIBC__)
  EXPECT_EQ(fegetexcept(), 0);
#endif
  // 1 + 2^-53 lies halfway between 1 and the next double: to nearest (even)
  // gives 1, upwards would not.
  volatile double tiny = 0x1p-53;
  EXPECT_EQ(1.0 + tiny, 1.0);
  volatile double zero = 0.0;
  EXPECT_TRUE(1.0 / zero > 0.0);  // masked: infinity instead of a trap
}

}  // namespace
}  // namespace platform
