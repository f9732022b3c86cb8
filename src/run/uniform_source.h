// The combined multiplicative congruential generator that feeds the draw:
// two generators (moduli 2147483563 and 2147483399) combined by subtraction.
#pragma once

#include <cstdint>

namespace run {

// The largest z that UniformSource::next_uniform scales by 2^-31 (seed1 - seed2 + this,
// when the seeds are equal).
inline constexpr std::int32_t kLargestSourceValue = 2147483562;

struct UniformSource {
  std::int32_t seed1 = 2147483562;
  std::int32_t seed2 = 2147483398;

  // Advances both seeds one step and returns z * 2^-31 with z in 1..2147483562:
  // never 0, never 1.
  double next_uniform() {
    std::int32_t q = seed1 / 53668;
    seed1 = 40014 * (seed1 - 53668 * q) - 12211 * q;
    if (seed1 < 0) seed1 += 2147483563;
    q = seed2 / 52774;
    seed2 = 40692 * (seed2 - 52774 * q) - 3791 * q;
    if (seed2 < 0) seed2 += 2147483399;
    std::int32_t z = seed1 - seed2;
    if (z < 1) z += kLargestSourceValue;
    return static_cast<double>(z) * 4.656612873077392578125e-10;  // exactly 2^-31
  }
};

// Both seeds from one 32-bit clock value v = t + c (wrapping sum of the
// calendar seconds and the elapsed milliseconds).
UniformSource source_seeded_with(std::uint32_t clock_value);

// A source seeded from the calendar time and the elapsed clock. The run
// keeps it as a value of its own and hands it to the draw.
UniformSource seed_from_clock();

}  // namespace run
