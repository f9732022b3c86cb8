// The draw: a distinct problem number for every order number, by rejection.
#pragma once

#include <cstdint>
#include <span>

#include "run/uniform_source.h"

namespace run {

// The largest count whose own value the draw can ever propose. The candidate
// is floor(n * z / 2^31 + 1/2) with z at most kLargestSourceValue, 86 below
// 2^31, so n comes out only while n * 86 <= 2^30; the product of a larger n is
// too far below n - 1/2 for any rounding of it to reach n (unit-tested on both
// sides). A draw for a larger count would never fill its last entry.
inline constexpr std::int32_t kLargestDrawableCount = static_cast<std::int32_t>(
    (std::int64_t{1} << 30) / ((std::int64_t{1} << 31) - kLargestSourceValue));

// Fills table[0..n-1] (order numbers 1..n) with a permutation of 1..n, one
// source step per candidate, rejected candidates included. Every entry is
// written, so the table needs no clearing first; n must not exceed
// kLargestDrawableCount. A count of 0 or less draws nothing. Returns false only
// when the membership flags cannot be allocated (the table is untouched then).
bool assign_problems(std::span<std::int32_t> table, std::int32_t n, UniformSource& source);

// The rounding step on its own: floor(n * u + 0.5) in double precision.
std::int32_t candidate_for(std::int32_t n, double u);

}  // namespace run
