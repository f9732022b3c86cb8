#include "run/draw.h"

#include <memory>
#include <new>

namespace run {

namespace {

// One flag per value 0..n, 64 to a word: the draw tests a random value per
// candidate, so the flags should be as few cache lines as possible, and a
// plain word array keeps the test to a load, a shift and an and.
class ValueFlags {
 public:
  bool allocate(std::int32_t n) {
    const std::size_t words = static_cast<std::size_t>(n) / 64 + 1;
    words_.reset(new (std::nothrow) std::uint64_t[words]());
    return words_ != nullptr;
  }
  // Sets the flag of k; false if it was set already.
  bool take(std::int32_t k) {
    const auto value = static_cast<std::uint32_t>(k);
    std::uint64_t& word = words_[value / 64];
    const std::uint64_t bit = std::uint64_t{1} << (value % 64);
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
  }

 private:
  std::unique_ptr<std::uint64_t[]> words_;
};

}  // namespace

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
  // The flag of k answers "does the table hold k?" for k in 0..n. Flag 0 is
  // set from the start: it stands for the entries not yet filled, which count
  // as holding 0, so a candidate 0 is always rejected (the table itself is
  // never read, and may hold anything there).
  ValueFlags taken;
  if (!taken.allocate(n)) return false;
  taken.take(0);
  // The seeds step on a local copy: a table entry might be one of the
  // caller's seeds as far as the compiler knows, so it would keep them in
  // memory and every candidate would wait for the last one's store.
  UniformSource seeds = source;
  for (std::int32_t filled = 0; filled < n;) {
    const std::int32_t k = candidate_for(n, seeds.next_uniform());
    if (!taken.take(k)) continue;
    table[static_cast<std::size_t>(filled)] = k;
    ++filled;
  }
  source = seeds;
  return true;
}

}  // namespace run
