#include "text/text_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

TEST(TextCut, KeptLengthOfAValueForAField) {
  struct Case {
    std::string value;
    std::size_t field;
    std::size_t kept;
  };
  const Case cases[] = {
      {"AB", 6, 2},
      {"ABCDEF", 6, 6},
      {"ABCDEFGH", 6, 6},
      {"", 6, 0},
      {"A\xC8\x98\xC8\x9A\xC4\x82"
       "1",
       6, 5},                                      // AȘȚĂ1: Ă would be split
      {"ABCDEF\xC4\x82", 6, 6},                    // Ă starts right after the cut
      {"ABCDE\xC4\x82", 6, 5},                     // two-byte character
      {"ABCD\xE2\x82\xAC", 6, 4},                  // three bytes, two of them kept
      {"ABCDE\xE2\x82\xAC", 6, 5},                 // three bytes, one of them kept
      {"ABC\xF0\x9F\x98\x80", 6, 3},               // four bytes
      {"\xC4\x82\xC4\x82\xC4\x82\xC4\x82", 6, 6},  // ĂĂĂĂ: the cut falls between
      {"\xC4\x82\xC4\x82\xC4\x82\xC4\x82", 5, 4},
      {"\xC4\x82", 1, 0},  // nothing whole fits: all blanks
      // Not well-formed UTF-8 somewhere: cut by bytes.
      {"ABCDE\xC4\x82\xFF", 6, 6},
      {"ABCDE\xC3x", 6, 6},            // a lead byte without its continuation
      {"ABCDE\xC0\x80", 6, 6},         // overlong form of NUL
      {"ABCD\xED\xA0\x80", 6, 6},      // a surrogate
      {"ABCD\xF4\x90\x80\x80", 6, 6},  // above 10FFFF hex
      {"ABCDE\x82\x82", 6, 6},         // continuation bytes alone
      {"\xE9t\xE9xyzw", 6, 6},         // Latin-1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kept_length(c.value, c.field), c.kept) << c.value << " in " << c.field;
  }
}

TEST(TextCut, WellFormedUtf8) {
  struct Case {
    std::string text;
    bool well_formed;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xC8\x98\xC8\x9A", true},
      {"\xE0\xA0\x80", true},       // smallest three-byte form
      {"\xE0\x9F\xBF", false},      // overlong three-byte form
      {"\xED\x9F\xBF", true},       // last before the surrogates
      {"\xED\xA0\x80", false},      // first surrogate
      {"\xF0\x90\x80\x80", true},   // smallest four-byte form
      {"\xF0\x8F\xBF\xBF", false},  // overlong four-byte form
      {"\xF4\x8F\xBF\xBF", true},   // 10FFFF hex
      {"\xF4\x90\x80\x80", false},  // above it
      {"\xF5\x80\x80\x80", false},
      {"\xC1\xBF", false},
      {"\xC2\x80", true},
      {"\xC2", false},
      {"\xE2\x82", false},
      {"\xE2\x82x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8::is_well_formed(c.text), c.well_formed) << c.text;
  }
}

}  // namespace
}  // namespace text
