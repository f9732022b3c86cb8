// The multiplicative inverse that turns a wanted output of the source's
// generators into the seed that gives it.
#pragma once

#include <cstdint>
#include <utility>

namespace run {

// a^-1 mod m, by the extended Euclidean algorithm (a and m coprime).
inline std::int64_t inverse_modulo(std::int64_t a, std::int64_t m) {
  std::int64_t r0 = m, r1 = a, t0 = 0, t1 = 1;
  while (r1 != 0) {
    const std::int64_t q = r0 / r1;
    r0 -= q * r1;
    std::swap(r0, r1);
    t0 -= q * t1;
    std::swap(t0, t1);
  }
  return (t0 % m + m) % m;
}

}  // namespace run
