#include "text/free_form_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace text {
namespace {

class OneLine final : public LineSource {
 public:
  explicit OneLine(std::string line) : line_(std::move(line)) {}
  Status next_line(std::string_view& line) override {
    line = line_;
    return Status::line;
  }

 private:
  std::string line_;
};

TEST(NumericToken, TakesWhatANumberMayBeMadeOf) {
  struct Row {
    std::string line;
    bool taken;
    std::string text = "";  // the token's characters
    bool real = false;
    bool repeat = false;
    int next = LineCursor::kEndOfLine;  // where the cursor stands afterwards
  };
  const Row rows[] = {
      {"25", true, "25"},
      {"25 x", true, "25", false, false, ' '},
      {"25,", true, "25", false, false, ','},
      {"25/", true, "25", false, false, '/'},
      {"25)", true, "25", false, false, ')'},
      {"25\t", true, "25", false, false, '\t'},
      {"3*25", true, "3", false, true, '2'},
      {"-3*", true, "-3", false, true},
      {"1.5*", true, "1.5", true, true},
      {"5-3", true, "5-3"},
      {"1.5+3", true, "1.5+3", true},
      {"5E", true, "5E", true},
      {".5", true, ".5", true},
      {"1e2.5", true, "1e2.5", true},
      {"-1.5d-3", true, "-1.5d-3", true},
      {"25x", false, "", false, false, 'x'},
      {"2(", false, "", false, false, '('},
      {"+-5", false, "", false, false, '-'},
      {"5e+-3", false, "", false, false, '-'},
      {"-.+5", false, "", false, false, '+'},
      {"5..", false, "", false, false, '.'},
      {"5e1e", false, "", false, false, 'e'},
      {"e5", false, "", false, false, 'e'},
      {"5-e", false, "", false, false, 'e'},
      {"-", false},
      {".", false},
      {"5-", false},
      {"5e-", false},
      {"*", false},
      {"-*", false},
      {"5-*", false},
  };
  for (const Row& row : rows) {
    OneLine lines(row.line);
    LineCursor cursor(lines);
    ASSERT_EQ(cursor.next_line(), LineSource::Status::line);
    const std::optional<NumericToken> token = take_numeric_token(cursor);
    ASSERT_EQ(token.has_value(), row.taken) << row.line;
    if (token) {
      EXPECT_EQ(token->text, row.text) << row.line;
      EXPECT_EQ(token->real, row.real) << row.line;
      EXPECT_EQ(token->repeat, row.repeat) << row.line;
    }
    if (row.taken || row.next != LineCursor::kEndOfLine) {
      EXPECT_EQ(cursor.current(), row.next) << row.line;
    }
  }
}

TEST(NumericToken, IntegerValues) {
  struct Row {
    std::string_view text;
    std::optional<std::int32_t> value;
  };
  const Row rows[] = {
      {"0", 0},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"0000000000000000000000000000001", 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"5-3", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"1.5", std::nullopt},
      {"1e2", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(integer_token_value(row.text), row.value) << row.text;
    // Taken from a line, the token carries the same value, worked out while
    // it was taken (texts without a digit are no token at all).
    OneLine lines{std::string(row.text)};
    LineCursor cursor(lines);
    ASSERT_EQ(cursor.next_line(), LineSource::Status::line);
    if (const std::optional<NumericToken> token = take_numeric_token(cursor)) {
      EXPECT_EQ(token->integer, row.value) << row.text;
    }
  }
}

TEST(NumericToken, RealValuesAndTheChoicesLeftOpen) {
  struct Row {
    std::string text;
    std::optional<double> value;
  };
  const Row rows[] = {
      {"25.9", 25.9},
      {"+1e2", 100.0},
      {"1.5D1", 15.0},
      {"1.5d+1", 15.0},
      {"15Q-1", 1.5},
      {"-0.5", -0.5},
      {"5.", 5.0},
      {".25", 0.25},
      {"1E308", 1e308},
      // long mantissas are rounded correctly, however many digits they have
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      {"2." + std::string(3000, '0') + "1", 2.0},
      {std::string(400, '0') + "7.5", 7.5},
      // beyond the double range: refused; below it: zero
      {"1e309", std::nullopt},
      {"-1e309", std::nullopt},
      {std::string(400, '9') + ".0", std::nullopt},
      {"1e99999999999999999999", std::nullopt},
      {"1e-400", 0.0},
      {"-1e-400", 0.0},
      {"0." + std::string(400, '0') + "1", 0.0},
      {"1e-99999999999999999999", 0.0},
      {"0e99999999999", 0.0},
      // shapes that are no number: exponent letter without digits, a sign
      // after the mantissa with no letter, anything after the exponent
      {"5E", std::nullopt},
      {"5E+", std::nullopt},
      {"1.5+3", std::nullopt},
      {"1.5-3", std::nullopt},
      {"1e2.5", std::nullopt},
      {"1e2e3", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1..2", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(real_token_value(row.text), row.value) << row.text;
}

// A token as long as a line may be is kept in bounded memory: the text taken
// in its place converts as the whole token would.
std::optional<double> value_as_taken(const std::string& token) {
  OneLine lines(token);
  LineCursor cursor(lines);
  if (cursor.next_line() != LineSource::Status::line) return std::nullopt;
  const std::optional<NumericToken> taken = take_numeric_token(cursor);
  if (!taken) return std::nullopt;
  EXPECT_LE(taken->text.size(), kTypedTokenLength + 32) << token.substr(0, 40);
  return real_token_value(taken->text);
}

TEST(NumericToken, LongTokensConvertAsTyped) {
  // Halfway between 1 and the next double: rounded to even unless a digit
  // however far after it is not zero.
  const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
  const std::string zeros(3000, '0');
  const std::string ones(1100, '1');
  const std::string rows[] = {
      zeros + "25",
      "0." + zeros + "1e3001",
      "-" + zeros + ".5e-1",
      halfway + zeros,
      halfway + zeros + "1",
      "-" + halfway + zeros + "1e-2",
      ones,
      ones + "e-1100",
      ones + "e-1400",
      "1.5" + zeros + "e" + zeros + "2",
      "1e" + std::string(1100, '9'),
      "1e-" + std::string(1100, '9'),
      "0." + zeros + "e" + std::string(1100, '9'),
      // shapes that are no number stay none
      ones + "+5",
      ones + "e",
      ones + "e+",
      ones + ".5e3.",
      "." + zeros,
      zeros + "-1",
  };
  for (const std::string& token : rows) {
    EXPECT_EQ(value_as_taken(token), real_token_value(token)) << token.substr(0, 60);
  }
  EXPECT_EQ(value_as_taken(halfway + zeros), 1.0);
  EXPECT_GT(value_as_taken(halfway + zeros + "1").value_or(0), 1.0);
  // The nonzero digit is remembered however many zeros follow it: the mark is
  // that of every digit dropped, not of the last one.
  EXPECT_GT(value_as_taken(halfway + zeros + "1" + zeros).value_or(0), 1.0);
  EXPECT_GT(value_as_taken(halfway + zeros + "1" + zeros + "e0").value_or(0), 1.0);
  EXPECT_LT(value_as_taken("-" + halfway + zeros + "1" + zeros).value_or(0), -1.0);

  // Random numbers, long by their digits: [sign] digits [. digits] [letter
  // [sign] digits], each run of any length, mostly one digit repeated (long
  // runs of zeros, of nines), and now and then one part out of place.
  std::mt19937 random(20261215);
  const auto digits = [&random](std::size_t longest) {
    std::string run;
    const std::size_t length = random() % 4 == 0 ? random() % 4 + 1 : random() % longest;
    const char usual = random() % 2 == 0 ? '0' : static_cast<char>('0' + random() % 10);
    for (std::size_t d = 0; d < length; ++d) {
      run += random() % 16 == 0 ? static_cast<char>('0' + random() % 10) : usual;
    }
    return run;
  };
  const std::string signs[] = {"", "+", "-"};
  const std::string letters[] = {"e", "E", "d", "D", "q", "Q"};
  int numbers = 0;
  for (int i = 0; i < 600; ++i) {
    std::string token = signs[random() % 3] + std::string(kTypedTokenLength, '0') +
                        digits(random() % 4 == 0 ? 1500 : 4);
    if (random() % 2 == 0) token += "." + digits(1500);
    if (random() % 2 == 0) token += letters[random() % 6] + signs[random() % 3] + digits(20);
    if (random() % 8 == 0) token.insert(random() % (token.size() + 1), signs[1 + random() % 2]);
    if (random() % 8 == 0) token.insert(random() % (token.size() + 1), ".");
    const std::optional<double> whole = real_token_value(token);
    numbers += whole.has_value() && *whole != 0.0;
    EXPECT_EQ(value_as_taken(token), whole) << token;
  }
  EXPECT_GT(numbers, 150);  // a good part of them are numbers, not errors or zero
}

// A halfway point with the longest decimal expansion there is (768
// significant digits: between the smallest normal double, which is even, and
// the next one) fills nearly all of the 800 digits kept. It rounds down to the
// even neighbour, and up once a nonzero digit follows, however far on and
// whatever zeros come after it.
TEST(NumericToken, ALongHalfwayNumberRoundsUpForAnyDigitDroppedAfterIt) {
  // Both neighbours and the point between them are exact in a long double of
  // more bits than a double (the x87 format, a quadruple), whose decimal
  // expansion printf writes in full.
  static_assert(LDBL_MANT_DIG > DBL_MANT_DIG);
  const double lower = DBL_MIN;                       // 2^52 2^-1074
  const double upper = std::nextafter(DBL_MIN, 1.0);  // (2^52 + 1) 2^-1074
  const long double between = (static_cast<long double>(lower) + upper) / 2;
  char digits[1000];
  // d.ddd...e-308, 901 significant digits, the last 133 of them zeros.
  std::snprintf(digits, sizeof digits, "%.900Le", between);
  const std::string text = digits;
  const std::string mantissa = text.substr(0, text.find('e'));
  const std::string exponent = text.substr(text.find('e'));
  ASSERT_EQ(mantissa.find_last_not_of('0'), 768u) << text;  // "d." and 767 more digits
  const std::string zeros(2000, '0');

  EXPECT_EQ(real_token_value(mantissa + exponent), lower);
  EXPECT_EQ(value_as_taken(mantissa + zeros + exponent), lower);
  const std::string afters[] = {"1", "1" + zeros, "0001000", zeros + "1" + zeros};
  for (const std::string& after : afters) {
    const std::string token = mantissa + zeros + after + exponent;
    EXPECT_EQ(real_token_value(token), upper) << after.substr(0, 10);
    EXPECT_EQ(value_as_taken(token), upper) << after.substr(0, 10);
    EXPECT_EQ(value_as_taken("-" + token), -upper) << after.substr(0, 10);
  }
}

TEST(NumericToken, TruncationKeepsTheLow32Bits) {
  struct Row {
    double value;
    std::int32_t field;
  };
  const Row rows[] = {
      {25.9, 25},
      {-25.9, -25},
      {-0.5, 0},
      {0.0, 0},
      {2147483647.9, 2147483647},
      {2147483648.0, -2147483647 - 1},
      {3000000000.0, -1294967296},
      {-3000000000.0, 1294967296},
      {4294967297.5, 1},
      {9.2e18, -1650982912},
      {9223372036854774784.0, -1024},  // the largest double below 2^63
      {9223372036854775808.0, 0},      // 2^63
      {-9223372036854775808.0, 0},
      {1e300, 0},
      {4.9e-324, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(truncate_to_field(row.value), row.field) << row.value;
}

}  // namespace
}  // namespace text
