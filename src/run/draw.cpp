#include "run/draw.h"

#include <memory>
#include <new>
#include <vector>

namespace run {

std::int32_t candidate_for(std::int32_t n, double u) {
  // Both operations must round to binary64. Every build computes doubles with
  // SSE2 (the 32-bit Windows build is compiled with -msse2 -mfpmath=sse), so no
  // x87 extended-precision intermediate can change a candidate.
  const double product = static_cast<double>(n) * u;
  // p >= 0, so truncation is floor, and halves go up.
  return static_cast<std::int32_t>(product + 0.5);
}

bool assign_problems(std::span<std::int32_t> table, std::int32_t n, UniformSource& source) {
  if (n <= 0) return true;
  // taken[k] answers "does the table hold k?" for k in 0..n. Slot 0 stands for
  // the still-empty entries, which always hold 0 while the draw runs.
  std::vector<bool> taken;
  try {
    taken.assign(static_cast<std::size_t>(n) + 1, false);
  } catch (const std::bad_alloc&) {
    return false;
  }
  taken[0] = true;
  for (std::int32_t filled = 0; filled < n;) {
    const std::int32_t k = candidate_for(n, source.next());
    if (taken[static_cast<std::size_t>(k)]) continue;
    taken[static_cast<std::size_t>(k)] = true;
    table[static_cast<std::size_t>(filled)] = k;
    ++filled;
  }
  return true;
}

}  // namespace run
