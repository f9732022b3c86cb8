/*
 * Checks the uniform source through its seeds and its outputs. It covers the two seeds derived
 * from a 32-bit value, the narrow range 492 to 499 that the second seed falls in when bit 15 or
 * the sign bit of that value is set, and the first five values from a default-constructed source.
 * It also checks that every value stays between 1/2^31 and 2147483562/2^31 while both seeds stay
 * positive.
 */
#include "run/uniform_source.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace run {
namespace {

TEST(UniformSource, SeedsFromClockValue) {
  struct Case {
    std::uint32_t v;
    std::int32_t seed1;
    std::int32_t seed2;
  };
  const Case cases[] = {
      {0u, 2147483562, 2147483398},
      {0x12345678u, 0x56781234, 0x67812345},
      {0x6543ABCDu, 734881177, 494},
      {0x8000u, 86, 492},
  };
  for (const Case& c : cases) {
    const UniformSource source = source_seeded_with(c.v);
    EXPECT_EQ(source.seed1, c.seed1) << std::hex << c.v;
    EXPECT_EQ(source.seed2, c.seed2) << std::hex << c.v;
  }
}

TEST(UniformSource, SecondSeedIsSmallWhenBit15OrSignIsSet) {
  // The step is 997 times 65536 plus 1, so each pass changes the upper half-word and the low bits
  // together, while the OR keeps bit 15 set; the loop stops while v is more than one step below
  // 0xFFFFFFFF, so v + step never wraps past 2^32.
  for (std::uint32_t v = 0x8000u; v < 0xFFFFFFFFu - 0x10000u * 997u; v += 0x10000u * 997u + 1u) {
    const UniformSource source = source_seeded_with(v | 0x8000u);
    EXPECT_GE(source.seed2, 492);
    EXPECT_LE(source.seed2, 499);
  }
  for (const std::uint32_t v : {0x80000000u, 0xFFFFFFFFu, 0x80000001u, 0xC0000000u}) {
    const UniformSource source = source_seeded_with(v);
    EXPECT_GE(source.seed2, 492);
    EXPECT_LE(source.seed2, 499);
    EXPECT_GE(source.seed1, 1);
    EXPECT_LE(source.seed1, 2147483562);
  }
}

TEST(UniformSource, FirstValuesFromTheInitialSeeds) {
  UniformSource source;
  const std::int64_t expected_z[] = {842, 54718832, 757022662, 1432187887, 2068145925};
  for (const std::int64_t z : expected_z) {
    // Each expected value is an integer below 2^31 divided by 2^31, which a double holds exactly,
    // so equality rather than a tolerance is the right comparison.
    EXPECT_EQ(source.next_uniform(), static_cast<double>(z) / 2147483648.0);
  }
  EXPECT_EQ(source.seed1, 1415233705);
  EXPECT_EQ(source.seed2, 1494571342);
}

TEST(UniformSource, ValuesStayStrictlyInsideTheUnitInterval) {
  for (const std::uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0xDEADBEEFu, 12345u}) {
    UniformSource source = source_seeded_with(v);
    for (int i = 0; i < 200000; ++i) {
      const double u = source.next_uniform();
      ASSERT_GE(u, 1.0 / 2147483648.0);
      ASSERT_LE(u, 2147483562.0 / 2147483648.0);
      ASSERT_GE(source.seed1, 1);
      ASSERT_GE(source.seed2, 1);
    }
  }
}

}  // namespace
}  // namespace run
