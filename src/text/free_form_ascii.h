// Character classes of free-form answers. Our own table rather than <cctype>:
// the classes must not change with the locale, and bytes above 7F hex are
// ordinary characters whatever the code page.
#pragma once

#include <array>
#include <cstdint>

namespace text::ascii {

enum Class : std::uint8_t {
  digit = 1 << 0,
  blank = 1 << 1,          // skipped between values: space, tab, CR, LF
  sign = 1 << 2,           // + -
  exponent = 1 << 3,       // D E Q d e q
  logical = 1 << 4,        // T F t f
  ends_unquoted = 1 << 5,  // space, tab, comma, slash, NUL
  ends_number = 1 << 6,    // space, tab, comma, slash, right parenthesis
  ends_null = 1 << 7,      // space, tab, comma: after "r*" these mean no value
};

inline constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> table{};
  auto mark = [&table](const char* members, std::uint8_t bits) {
    for (const char* c = members; *c != '\0'; ++c) table[static_cast<unsigned char>(*c)] |= bits;
  };
  mark("0123456789", digit);
  mark(" \t\r\n", blank);
  mark("+-", sign);
  mark("DEQdeq", exponent);
  mark("TFtf", logical);
  mark(" \t,/", ends_unquoted);
  table[0] |= ends_unquoted;
  mark(" \t,/)", ends_number);
  mark(" \t,", ends_null);
  return table;
}();

// `c` is a byte (0..255) or a negative end-of-line marker, which is in no class.
constexpr bool is(int c, Class kind) {
  return c >= 0 && c < 256 && (kClasses[static_cast<std::size_t>(c)] & kind) != 0;
}

}  // namespace text::ascii
