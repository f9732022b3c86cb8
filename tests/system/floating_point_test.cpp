// The floating-point environment the run relies on (the draw's rounding).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "platform/process.h"

namespace platform {
namespace {

TEST(FloatingPointEnvironment, RoundsToNearestWithEveryExceptionMasked) {
  // Start from the opposite: rounding upwards, a trap enabled.
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
#if defined(__GLIBC__)
  // On ARM the trap enables are optional (qemu and most cores have none):
  // there the request fails, and what is left to check is that masking holds.
  if (feenableexcept(FE_DIVBYZERO | FE_INVALID) == -1) {
    std::printf("note: this processor has no floating-point traps to enable\n");
  }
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
  EXPECT_TRUE(std::isnan(zero / zero));
}

}  // namespace
}  // namespace platform
