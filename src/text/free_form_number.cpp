#include "text/free_form_number.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "text/free_form_ascii.h"

namespace text {

namespace {

// One past the largest magnitude of a 32-bit integer: enough to tell "in
// range" from "too big" however many digits follow.
constexpr std::int64_t kCeiling = std::int64_t{1} << 31;

std::optional<std::int32_t> in_range(bool negative, std::int64_t magnitude) {
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < -kCeiling || value >= kCeiling) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The text of a numeric token, taken one character at a time: as typed while
// it is short; beyond that, an equivalent text made of what real_token_value
// depends on. Its shape is followed as real_token_value reads it:
// [sign] digits with at most one "." [exponent letter [sign] digits].
class TokenText {
 public:
  void add(char c) {
    if (typed_.size() < kTypedTokenLength) {
      typed_.push_back(c);
    } else {
      long_ = true;
    }
    follow(c);
  }

  std::string text() const { return long_ ? digest() : typed_; }

 private:
  enum class Part {
    start,
    signed_start,
    integer,
    fraction,
    exponent_start,
    exponent_signed,
    exponent,
    invalid
  };

  // The longest decimal expansion of a point halfway between two doubles has
  // 767 significant digits: past that, rounding depends only on whether a
  // digit is not zero.
  static constexpr std::size_t kSignificantDigits = 800;
  // Far beyond every exponent that gives a double other than 0 or overflow.
  static constexpr std::int64_t kExponentCeiling = 1'000'000'000'000'000;

  void follow(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (ascii::is(byte, ascii::digit)) {
      switch (part_) {
        case Part::start:
        case Part::signed_start:
        case Part::integer:
          part_ = Part::integer;
          take_mantissa_digit(c, false);
          break;
        case Part::fraction:
          take_mantissa_digit(c, true);
          break;
        case Part::exponent_start:
        case Part::exponent_signed:
        case Part::exponent:
          part_ = Part::exponent;
          exponent_ = std::min(exponent_ * 10 + (c - '0'), kExponentCeiling);
          break;
        case Part::invalid:
          break;
      }
    } else if (c == '.') {
      const bool before_point =
          part_ == Part::start || part_ == Part::signed_start || part_ == Part::integer;
      part_ = before_point ? Part::fraction : Part::invalid;
    } else if (ascii::is(byte, ascii::sign)) {
      if (part_ == Part::start) {
        part_ = Part::signed_start;
        negative_ = c == '-';
      } else if (part_ == Part::exponent_start) {
        part_ = Part::exponent_signed;
        exponent_negative_ = c == '-';
      } else {
        part_ = Part::invalid;
      }
    } else if (ascii::is(byte, ascii::exponent) && mantissa_digit_ &&
               (part_ == Part::integer || part_ == Part::fraction)) {
      part_ = Part::exponent_start;
    } else {
      part_ = Part::invalid;
    }
  }

  void take_mantissa_digit(char c, bool fraction) {
    mantissa_digit_ = true;
    if (significant_.empty() && c == '0') {
      if (fraction) --scale_;  // a leading zero after the point moves it
      return;
    }
    if (significant_.size() < kSignificantDigits) {
      significant_.push_back(c);
      if (fraction) --scale_;
      return;
    }
    sticky_ = sticky_ || c != '0';
    if (!fraction) scale_ = std::min(scale_ + 1, kExponentCeiling);
  }

  std::string digest() const {
    const bool complete = part_ == Part::integer || part_ == Part::exponent ||
                          (part_ == Part::fraction && mantissa_digit_);
    if (!complete) return ".";  // no number, as the typed text is none
    std::string text = negative_ ? "-" : "";
    if (significant_.empty()) return text + "0";
    // The digits as an integer, a sticky "1" standing for every nonzero digit
    // dropped after them, scaled by a power of ten.
    text += significant_;
    std::int64_t power = (exponent_negative_ ? -exponent_ : exponent_) + scale_;
    if (sticky_) {
      text += '1';
      --power;
    }
    return text + "e" + std::to_string(power);
  }

  std::string typed_;
  bool long_ = false;
  Part part_ = Part::start;
  bool negative_ = false;
  bool mantissa_digit_ = false;
  std::string significant_;  // from the first nonzero digit of the mantissa
  bool sticky_ = false;      // a nonzero digit was dropped after them
  std::int64_t scale_ = 0;   // the power of ten of the last digit kept
  bool exponent_negative_ = false;
  std::int64_t exponent_ = 0;  // magnitude, capped
};

}  // namespace

void IntegerDigits::add(int digit) {
  magnitude_ = std::min(magnitude_ * 10 + (digit - '0'), kCeiling + 1);
}

std::optional<std::int32_t> IntegerDigits::value() const {
  return in_range(false, magnitude_);
}

std::optional<NumericToken> take_numeric_token(LineCursor& cursor) {
  NumericToken token;
  TokenText text;
  bool first = true;
  bool any_digit = false;
  bool sign_taken = false;
  bool digit_since_sign = false;  // since the start, or since the last sign
  bool exponent_taken = false;
  bool point_taken = false;
  // The integer reading: a sign in front only, then digits.
  bool integer_shape = true;
  bool negative = false;
  std::int64_t magnitude = 0;
  for (;;) {
    const int c = cursor.current();
    if (c == LineCursor::kEndOfLine || ascii::is(c, ascii::ends_number)) break;
    if (c == '*') {
      token.text = text.text();
      cursor.advance();
      token.repeat = true;
      break;
    }
    if (ascii::is(c, ascii::digit)) {
      any_digit = digit_since_sign = true;
      magnitude = std::min(magnitude * 10 + (c - '0'), kCeiling + 1);
    } else if (ascii::is(c, ascii::sign)) {
      if (sign_taken && !digit_since_sign) return std::nullopt;
      integer_shape = integer_shape && first;
      negative = c == '-';
      sign_taken = true;
      digit_since_sign = false;
    } else if (c == '.') {
      if (point_taken) return std::nullopt;
      point_taken = token.real = true;
      integer_shape = false;
    } else if (ascii::is(c, ascii::exponent)) {
      if (exponent_taken || !digit_since_sign) return std::nullopt;
      exponent_taken = token.real = true;
      integer_shape = false;
    } else {
      return std::nullopt;
    }
    text.add(static_cast<char>(c));
    first = false;
    cursor.advance();
  }
  if (!any_digit || (sign_taken && !digit_since_sign)) return std::nullopt;
  if (!token.repeat) token.text = text.text();
  if (integer_shape) token.integer = in_range(negative, magnitude);
  return token;
}

std::optional<std::int32_t> integer_token_value(std::string_view text) {
  bool negative = false;
  if (!text.empty() && ascii::is(static_cast<unsigned char>(text.front()), ascii::sign)) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (!ascii::is(static_cast<unsigned char>(c), ascii::digit)) return std::nullopt;
    magnitude = std::min(magnitude * 10 + (c - '0'), kCeiling + 1);
  }
  return in_range(negative, magnitude);
}

std::optional<double> real_token_value(std::string_view text) {
  // The text strtod understands, and nothing else it would accept (no hex, no
  // "inf"): "e" as the exponent letter; D and Q are the double and quadruple
  // precision spellings.
  std::string normal;
  normal.reserve(text.size());
  std::size_t at = 0;
  if (at < text.size() && ascii::is(static_cast<unsigned char>(text[at]), ascii::sign)) {
    if (text[at] == '-') normal.push_back('-');
    ++at;
  }
  const std::size_t mantissa_start = at;
  bool point = false;
  bool mantissa_digit = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (ascii::is(static_cast<unsigned char>(c), ascii::digit)) {
      mantissa_digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!mantissa_digit) return std::nullopt;
  normal.append(text.substr(mantissa_start, at - mantissa_start));
  if (at < text.size()) {
    // Only an exponent letter may follow the mantissa: «1.5+3» is refused
    // rather than read as 1.5E+3, and «5E» needs digits after its letter.
    if (!ascii::is(static_cast<unsigned char>(text[at]), ascii::exponent)) return std::nullopt;
    normal.push_back('e');
    ++at;
    if (at < text.size() && ascii::is(static_cast<unsigned char>(text[at]), ascii::sign)) {
      normal.push_back(text[at]);
      ++at;
    }
    if (at == text.size()) return std::nullopt;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (!ascii::is(static_cast<unsigned char>(c), ascii::digit)) return std::nullopt;
      normal.push_back(c);
    }
  }
  // strtod of the C library rather than from_chars: the latter would bring
  // the dynamic math library into the program for its long double form. The
  // program never changes the locale, so the decimal point is ".".
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(normal.c_str(), &end);
  if (end != normal.c_str() + normal.size()) return std::nullopt;
  if (errno == ERANGE) {
    // Too large for a double is no number at all; too small is zero.
    if (std::fabs(value) == HUGE_VAL) return std::nullopt;
    return 0.0;
  }
  return value;
}

std::int32_t truncate_to_field(double value) {
  const double whole = std::trunc(value);
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(std::fabs(whole) < kTwoTo63)) return 0;
  const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(whole));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

}  // namespace text
