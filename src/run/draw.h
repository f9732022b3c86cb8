// The draw: a distinct problem number for every order number, by rejection.
#pragma once

#include <cstdint>
#include <span>

#include "run/uniform_source.h"

namespace run {

// Fills table[0..n-1] (order numbers 1..n) with a permutation of 1..n, one
// source step per candidate, rejected candidates included. The table must be
// all zero on entry. A count of 0 or less draws nothing. Returns false only
// when the membership flags cannot be allocated (the table is untouched then).
bool assign_problems(std::span<std::int32_t> table, std::int32_t n, UniformSource& source);

// The rounding step on its own: floor(n * u + 0.5) in double precision.
std::int32_t candidate_for(std::int32_t n, double u);

}  // namespace run
