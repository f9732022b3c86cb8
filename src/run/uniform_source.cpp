/*
 * Seeds the two generators of UniformSource from one clock value: the value is mixed by
 * sign-extending shifts, and each mix is folded into 1..modulus-1 of its generator.
 */
#include "run/uniform_source.h"

#include "platform/clock.h"

namespace run {

namespace {

// Arithmetic right shift, spelled out so it does not depend on how the
// compiler treats negative signed shifts.
std::uint32_t shift_right_with_sign(std::uint32_t value, unsigned count) {
  const std::uint32_t shifted = value >> count;
  if ((value & 0x80000000u) == 0) return shifted;
  // A negative value gets ones in the vacated high bits: 0x80000000 shifted by 16 gives
  // 0xFFFF8000.
  return shifted | ~(0xFFFFFFFFu >> count);
}

std::int32_t bring_into_range(std::uint32_t value, std::uint32_t top) {
  // Zero maps to top, so a seed is never 0; a larger value loses top at most twice, as 4294967295
  // becomes 171 for seed1's top.
  if (value == 0) return static_cast<std::int32_t>(top);
  while (value > top) value -= top;
  return static_cast<std::int32_t>(value);
}

}  // namespace

UniformSource source_seeded_with(std::uint32_t clock_value) {
  const std::uint32_t s1 = shift_right_with_sign(clock_value, 16) | (clock_value << 16);
  const std::uint32_t s2 = shift_right_with_sign(s1, 28) | (s1 << 4);
  UniformSource source;
  source.seed1 = bring_into_range(s1, 2147483562u);
  source.seed2 = bring_into_range(s2, 2147483398u);
  return source;
}

UniformSource seed_from_clock() {
  const auto t = static_cast<std::uint32_t>(platform::calendar_seconds());
  const std::uint32_t c = platform::elapsed_milliseconds();
  return source_seeded_with(t + c);
}

}  // namespace run
