// The draw is the same arithmetic on every machine: its candidates, computed
// in doubles, must equal those of an exact model in integers of what the
// definition does (the product n * z * 2^-31 rounded to a double, then 1/2
// added and rounded, then the integer part). A build or a processor that
// rounds otherwise (another rounding mode, extended precision, a single
// precision step) proposes other candidates for the seeds chosen here, and
// the teacher's table for the same clock would differ from machine to machine.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <utility>
#include <vector>

#include "inverse_modulo.h"
#include "run/draw.h"
#include "run/uniform_source.h"

namespace run {
namespace {

constexpr std::int64_t kModulus1 = 2147483563;
constexpr std::int64_t kModulus2 = 2147483399;
constexpr std::uint64_t kHalf = std::uint64_t{1} << 30;  // 1/2 in units of 2^-31

// v rounded to 53 significant bits, ties to even: what a double holds of it.
std::uint64_t rounded_to_double(std::uint64_t v) {
  const int width = std::bit_width(v);
  if (width <= 53) return v;
  const int dropped = width - 53;
  const std::uint64_t kept = v >> dropped;
  const std::uint64_t rest = v & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  const bool up = rest > half || (rest == half && (kept & 1) != 0);
  return (kept + (up ? 1 : 0)) << dropped;
}

// The candidate for count n and source value z, from integers alone.
std::int32_t modelled_candidate(std::int32_t n, std::int64_t z) {
  const std::uint64_t product = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(z);
  return static_cast<std::int32_t>(rounded_to_double(rounded_to_double(product) + kHalf) >> 31);
}

// floor(n * z / 2^31 + 1/2) without any rounding on the way.
std::int32_t exact_candidate(std::int32_t n, std::int64_t z) {
  return static_cast<std::int32_t>(
      (static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(z) + kHalf) >> 31);
}

// Seeds whose next step gives the source value z (second seed stepping to 1).
UniformSource seeds_giving(std::int64_t z) {
  UniformSource source;
  source.seed1 = static_cast<std::int32_t>((z + 1) * inverse_modulo(40014, kModulus1) % kModulus1);
  source.seed2 = static_cast<std::int32_t>(inverse_modulo(40692, kModulus2));
  return source;
}

// A count and a source value whose product n * z lies `below` units of 2^-31
// under a half-integer (k + 1/2), found from the largest drawable count down:
// from 2^23 up a double keeps the product to 4 units, so the rounding of the
// product alone decides between k and k + 1.
struct Boundary {
  std::int32_t n;
  std::int64_t z;
};
Boundary boundary_below_half(std::uint64_t below) {
  for (std::int32_t n = kLargestDrawableCount; n > (1 << 23); --n) {
    if (n % 2 == 0) continue;
    // n * z = 2^30 - below (mod 2^31), n odd, so n has an inverse.
    const auto z = static_cast<std::int64_t>(
        ((kHalf - below) * static_cast<std::uint64_t>(inverse_modulo(n, std::int64_t{1} << 31))) &
        0x7FFFFFFFu);
    const std::uint64_t product = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(z);
    if (z >= 1 && z <= kLargestSourceValue && product >= (std::uint64_t{1} << 54)) return {n, z};
  }
  ADD_FAILURE() << "no count with a product " << below << " below a half";
  return {1, 1};
}

struct RoundingCase {
  const char* what;
  Boundary boundary;
};

std::vector<RoundingCase> rounding_cases() {
  return {
      // Rounds up onto the half: k + 1 (the exact value would give k).
      {"a quarter ulp below the half", boundary_below_half(1)},
      // Exactly halfway between two doubles: ties to even, here the half.
      {"half an ulp below the half", boundary_below_half(2)},
      // Rounds down, away from the half: k.
      {"three quarters of an ulp below the half", boundary_below_half(3)},
  };
}

// The draw's own step: one source value, one candidate.
std::int32_t first_candidate(const Boundary& boundary) {
  UniformSource source = seeds_giving(boundary.z);
  return candidate_for(boundary.n, source.next_uniform());
}

TEST(DrawRounding, CandidatesWhereRoundingDecidesFollowTheDoubleArithmetic) {
  for (const RoundingCase& c : rounding_cases()) {
    UniformSource source = seeds_giving(c.boundary.z);
    ASSERT_EQ(source.next_uniform() * 2147483648.0, static_cast<double>(c.boundary.z)) << c.what;
    EXPECT_EQ(first_candidate(c.boundary), modelled_candidate(c.boundary.n, c.boundary.z))
        << c.what << ": n = " << c.boundary.n << ", z = " << c.boundary.z;
  }
  // The fixture is where it matters: two of the three differ from the exact value.
  const std::vector<RoundingCase> cases = rounding_cases();
  EXPECT_NE(modelled_candidate(cases[0].boundary.n, cases[0].boundary.z),
            exact_candidate(cases[0].boundary.n, cases[0].boundary.z));
  EXPECT_NE(modelled_candidate(cases[1].boundary.n, cases[1].boundary.z),
            exact_candidate(cases[1].boundary.n, cases[1].boundary.z));
}

// The check above does see a change of rounding: under each directed
// rounding mode some of its candidates differ.
TEST(DrawRounding, AnotherRoundingModeProposesOtherCandidates) {
  const std::vector<RoundingCase> cases = rounding_cases();
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    int differing = 0;
    for (const RoundingCase& c : cases) {
      differing += first_candidate(c.boundary) != modelled_candidate(c.boundary.n, c.boundary.z);
    }
    std::fesetround(FE_TONEAREST);
    EXPECT_GT(differing, 0) << "rounding mode " << mode;
  }
}

// Whole tables: the draw for fixed seeds and the counts a class has, against
// the same model with its own bookkeeping of the values taken.
TEST(DrawRounding, TablesForFixedSeedsEqualTheModel) {
  for (const std::uint32_t clock_value : {0u, 1709629624u, 1735689599u, 0x8000u, 0xFFFFFFFFu}) {
    for (const std::int32_t n : {1, 2, 3, 9, 30, 250}) {
      UniformSource source = source_seeded_with(clock_value);
      std::vector<std::int32_t> table(static_cast<std::size_t>(n), 0);
      ASSERT_TRUE(assign_problems(table, n, source));

      std::int64_t seed1 = source_seeded_with(clock_value).seed1;
      std::int64_t seed2 = source_seeded_with(clock_value).seed2;
      std::vector<bool> taken(static_cast<std::size_t>(n) + 1, false);
      taken[0] = true;
      std::vector<std::int32_t> expected;
      while (static_cast<std::int32_t>(expected.size()) < n) {
        seed1 = seed1 * 40014 % kModulus1;
        seed2 = seed2 * 40692 % kModulus2;
        std::int64_t z = seed1 - seed2;
        if (z < 1) z += kLargestSourceValue;
        const std::int32_t k = modelled_candidate(n, z);
        if (taken[static_cast<std::size_t>(k)]) continue;
        taken[static_cast<std::size_t>(k)] = true;
        expected.push_back(k);
      }
      EXPECT_EQ(table, expected) << "clock value " << clock_value << ", n = " << n;
    }
  }
}

}  // namespace
}  // namespace run
