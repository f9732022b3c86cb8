// Numbers in free-form answers: taking a numeric token from the line (loose
// rules, only what a number may be made of), then converting it for a 32-bit
// integer field in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/free_form_cursor.h"

namespace text {

// Tokens up to this length keep their text as typed.
inline constexpr std::size_t kTypedTokenLength = 1024;

struct NumericToken {
  // The characters taken, without the "*" of a repeat form. A token longer
  // than kTypedTokenLength keeps a shorter text in their place, which
  // real_token_value converts alike: a real number needs no more than its
  // first 800 significant digits, whether any digit after them is not zero,
  // and its exponent, so a line of digits costs no memory for its length.
  std::string text;
  bool real = false;    // has a "." or an exponent letter
  bool repeat = false;  // ended with "*": text is a repeat count
  // The value of the text as an integer token, worked out while it is taken:
  // what integer_token_value(text) gives.
  std::optional<std::int32_t> integer;
};

// Takes a numeric token starting at the cursor, in one pass that also works
// out its integer value. It ends before a space, tab, comma, slash or ")" or
// at the end of the line, or just after a "*". Returns nothing (a syntax
// error) at the first character that cannot be part of a number, or when the
// token lacks a digit, or a digit after its last sign; the cursor then stands
// on that character.
std::optional<NumericToken> take_numeric_token(LineCursor& cursor);

// Decimal digits taken one at a time: their value for a 32-bit field, as
// integer_token_value gives it for them.
class IntegerDigits {
 public:
  void add(int digit);  // '0'..'9'
  std::optional<std::int32_t> value() const;

 private:
  std::int64_t magnitude_ = 0;
};

// An optional leading sign and decimal digits, within -2147483648..2147483647.
// Nothing for any other text (a conversion error).
std::optional<std::int32_t> integer_token_value(std::string_view text);

// The nearest double of a real token: [sign] digits with at most one ".",
// then optionally an exponent letter (D, E, Q in either case), [sign] and at
// least one digit. Nothing when the text has another shape or the value lies
// beyond the double range; a value too small for a double gives 0.
std::optional<double> real_token_value(std::string_view text);

// Truncates toward zero to a 64-bit integer and keeps its low 32 bits (two's
// complement). A magnitude of 2^63 or more gives 0.
std::int32_t truncate_to_field(double value);

}  // namespace text
