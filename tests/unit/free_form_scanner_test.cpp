/*
 * Table-driven tests for scan_text_value and scan_integer_value. Each function reads one free-form
 * value from a LineSource into either a fixed-length text field or a 32-bit integer, and reports a
 * ScanOutcome. Each row gives the lines ScriptedLines hands out, the expected outcome, the field
 * afterwards and how many lines the scanner pulled. check_text_rows and check_integer_rows run
 * every row with a fresh source, a fresh value buffer of kValueBufferSize bytes and a field preset
 * to a marker value, so a field the scanner never wrote still shows that marker. The remaining
 * tests call the scanner directly to check that consecutive calls start on new lines, that other
 * field lengths are filled, and that a short value buffer lowers the length limit.
 */
#include "text/free_form_scanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {
namespace {

using Lines = std::vector<std::string>;
using Outcome = ScanOutcome;

// Hands out the given lines, then `last` for ever after; counts the lines used.
class ScriptedLines final : public LineSource {
 public:
  // last defaults to end_of_input, so a row that names no final status models input that simply
  // runs out.
  explicit ScriptedLines(Lines lines, Status last = Status::end_of_input)
      : lines_(std::move(lines)), last_(last) {}
  // Once every line has been handed out, each further call returns last and leaves line untouched,
  // so a scanner that keeps asking never reads past the vector; line views storage owned by
  // lines_.
  Status next_line(std::string_view& line) override {
    if (used_ == lines_.size()) return last_;
    line = lines_[used_++];
    return Status::line;
  }
  // Calls that return last do not count, so a row expects at most its own line count even if the
  // scanner asked again.
  std::size_t used() const { return used_; }

 private:
  Lines lines_;
  Status last_;
  std::size_t used_ = 0;
};

// Sentinel for a row's used member, replaced in the checks by that row's own line count.
constexpr std::size_t kAll = SIZE_MAX;  // every line given was used

// The field as the run leaves it before the first answer: six NULs.
const std::string kUntouched(6, '\0');

// One expectation for scan_text_value; field defaults to kUntouched and used to 1, so most rows
// name only lines and outcome, plus the field when a value is assigned, blank-padded or cut to six
// bytes.
struct TextRow {
  Lines lines;
  Outcome outcome;
  std::string field = kUntouched;
  std::size_t used = 1;
};

// Integer counterpart of TextRow, with 4711 as the marker that shows the field was not written.
struct IntegerRow {
  Lines lines;
  Outcome outcome;
  std::int32_t field = 4711;  // 4711 is the value before the call
  std::size_t used = 1;
};

// Values exactly at and one past the 2049-character limit that the ValueBufferHolds2049Characters
// rows establish.
const std::string k2049(2049, 'x');
const std::string k2050(2050, 'x');

// Brackets each line so failure messages show empty lines and blanks, e.g. {"", " AB"} prints [][
// AB].
std::string described(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += "[" + line + "]";
  return text;
}

// The source ends with last, so the same rows can model plain end of input or a failing read.
void check_text_rows(const std::vector<TextRow>& rows,
                     LineSource::Status last = LineSource::Status::end_of_input) {
  for (const TextRow& row : rows) {
    ScriptedLines lines(row.lines, last);
    std::vector<char> buffer(kValueBufferSize);
    // Reset for every row, so a row expecting kUntouched proves the scanner wrote nothing.
    std::string field = kUntouched;
    const Outcome outcome = scan_text_value(lines, buffer, field);
    EXPECT_EQ(outcome, row.outcome) << described(row.lines);
    EXPECT_EQ(field, row.field) << described(row.lines);
    // kAll becomes the row's own line count here, e.g. {"", " \t"} with kAll expects 2 lines used.
    EXPECT_EQ(lines.used(), row.used == kAll ? row.lines.size() : row.used) << described(row.lines);
  }
}

// Always ends the source with end_of_input; failing reads are exercised only through the text
// rows.
void check_integer_rows(const std::vector<IntegerRow>& rows) {
  for (const IntegerRow& row : rows) {
    ScriptedLines lines(row.lines);
    std::vector<char> buffer(kValueBufferSize);
    std::int32_t field = 4711;
    const Outcome outcome = scan_integer_value(lines, buffer, field);
    EXPECT_EQ(outcome, row.outcome) << described(row.lines);
    EXPECT_EQ(field, row.field) << described(row.lines);
    EXPECT_EQ(lines.used(), row.used == kAll ? row.lines.size() : row.used) << described(row.lines);
  }
}

// The first non-blank character chooses the value's kind. A slash or comma means nothing is
// assigned. A quote starts quoted text, in which a doubled delimiter stands for one. Anything else
// starts an unquoted token, which a blank, tab, comma, slash or NUL ends. E.g. 'It''s' yields It's
// padded with two blanks, and "say ""hi""" is cut to six bytes as say "h.
TEST(FreeFormText, FirstCharacterDecidesTheKindOfValue) {
  check_text_rows({
      // slash and null value leave the field alone, whatever follows
      {{"/"}, Outcome::unchanged},
      {{"/AB"}, Outcome::unchanged},
      {{","}, Outcome::unchanged},
      {{" ,AB"}, Outcome::unchanged},
      // quoted values
      {{"'A B,C'"}, Outcome::assigned, "A B,C "},
      {{"'It''s'"}, Outcome::assigned, "It's  "},
      {{"''"}, Outcome::assigned, "      "},
      {{"\"A'B\""}, Outcome::assigned, "A'B   "},
      {{"\"say \"\"hi\"\"\""}, Outcome::assigned, "say \"h"},
      {{"'AB'CD"}, Outcome::assigned, "AB    "},
      {{"'ABCDEFGH'"}, Outcome::assigned, "ABCDEF"},
      // unquoted values, and the characters that end them
      {{"AB12"}, Outcome::assigned, "AB12  "},
      {{"ABCDEFGHIJ"}, Outcome::assigned, "ABCDEF"},
      {{"A B"}, Outcome::assigned, "A     "},
      {{"AB\tCD"}, Outcome::assigned, "AB    "},
      {{"AB,CD"}, Outcome::assigned, "AB    "},
      {{"AB/CD"}, Outcome::assigned, "AB    "},
      {{std::string("AB\0CD", 5)}, Outcome::assigned, "AB    "},
      {{std::string("\0AB", 3)}, Outcome::assigned, std::string("\0AB   ", 6)},
      {{"(X).T"}, Outcome::assigned, "(X).T "},
      {{")X"}, Outcome::assigned, ")X    "},
      {{"A'B\"*"}, Outcome::assigned, "A'B\"* "},
      {{"T"}, Outcome::assigned, "T     "},
      {{".t"}, Outcome::assigned, ".t    "},
      {{"25"}, Outcome::assigned, "25    "},
      {{"-5"}, Outcome::assigned, "-5    "},
      {{"12AB*"}, Outcome::assigned, "12AB* "},
      {{"*2"}, Outcome::assigned, "*2    "},
      {{"\xe9t\xe9"}, Outcome::assigned, "\xe9t\xe9   "},
  });
}

// A UTF-8 value is cut before a character that would not fit whole; other
// bytes are cut where the field ends.
TEST(FreeFormText, CutKeepsWholeUtf8Characters) {
  // Trace: A plus three two-byte characters is seven bytes. A, Ș and Ț take five, and Ă would need
  // seven of six, so it and the 1 are dropped and one blank pads. The euro sign needs three bytes
  // where one remains, so it is dropped. With the trailing \xff the bytes are not valid UTF-8 as a
  // whole, so the cut falls at byte six even inside a sequence.
  check_text_rows({
      {{"A\u0218\u021A\u01021"}, Outcome::assigned, "A\u0218\u021A "},  // AȘȚĂ1
      {{"'A \u0218\u021A\u0102'"}, Outcome::assigned, "A \u0218\u021A"},
      {{"ABCDE\u20AC"}, Outcome::assigned, "ABCDE "},  // the euro sign: 3 bytes
      {{"ABCDEF\u0102"}, Outcome::assigned, "ABCDEF"},
      {{"\xe9t\xe9xyzw"}, Outcome::assigned, "\xe9t\xe9xyz"},   // Latin-1: by bytes
      {{"ABCDE\xc4\x82\xff"}, Outcome::assigned, "ABCDE\xc4"},  // not UTF-8 as a whole
  });
}

// After a repeat count, text accepts only a quoted value, one '(' before it (even at a line end),
// or a null value (blank, tab, comma, slash or end of line). Any other token is a syntax error. A
// count that does not convert, such as 1.5 or 99999999999, is a conversion error. Counts may be
// chained, as in 2*3*'AB'.
TEST(FreeFormText, RepeatCountTakesOnlyQuotedSlashOrComma) {
  check_text_rows({
      {{"12*'AB'"}, Outcome::assigned, "AB    "},
      {{"2*\"Q\""}, Outcome::assigned, "Q     "},
      {{"0*'A'"}, Outcome::assigned, "A     "},
      {{"2*3*'AB'"}, Outcome::assigned, "AB    "},
      {{"2*('AB'"}, Outcome::assigned, "AB    "},
      {{"2*(", "'AB'"}, Outcome::assigned, "AB    ", 2},
      {{"12*"}, Outcome::unchanged},
      {{"12* AB"}, Outcome::unchanged},
      {{"12*\tAB"}, Outcome::unchanged},
      {{"12*,AB"}, Outcome::unchanged},
      {{"12*/"}, Outcome::unchanged},
      {{"12*AB"}, Outcome::syntax_error},
      {{"2*5"}, Outcome::syntax_error},
      {{"2*99999999999"}, Outcome::syntax_error},
      {{"2*T"}, Outcome::syntax_error},
      {{"2*.f"}, Outcome::syntax_error},
      {{"2*)"}, Outcome::syntax_error},
      {{"2*((A"}, Outcome::syntax_error},
      {{"2*1.5*'A'"}, Outcome::conversion_error},
      {{"99999999999*'A'"}, Outcome::conversion_error},
  });
}

// Blank lines before the value are skipped. A quoted value continues across line ends with nothing
// inserted, but a closing delimiter last on its line ends it. So 'AB'' followed by X' gives AB'X,
// because the doubled quote continues, while 'AB' leaves the next line unread. If the input ends
// before a value or inside a quoted one, nothing is assigned.
TEST(FreeFormText, LinesBeforeAndAcrossTheValue) {
  check_text_rows({
      {{"", "   ", "\t\r", "  AB"}, Outcome::assigned, "AB    ", 4},
      {{"'AB", "CD'"}, Outcome::assigned, "ABCD  ", 2},
      {{"'AB", "", "CD'"}, Outcome::assigned, "ABCD  ", 3},
      // a delimiter last on its line closes the value
      {{"'AB'", "'CD'"}, Outcome::assigned, "AB    ", 1},
      {{"'AB''", "X'"}, Outcome::assigned, "AB'X  ", 2},
      {{"'AB", "'CD'"}, Outcome::assigned, "AB    ", 2},
      // an unquoted value never continues
      {{"AB", "CD"}, Outcome::assigned, "AB    ", 1},
      {{}, Outcome::end_of_input, kUntouched, 0},
      {{"", " \t"}, Outcome::end_of_input, kUntouched, kAll},
      {{"'AB"}, Outcome::end_of_input, kUntouched, kAll},
      {{"'AB", "CD"}, Outcome::end_of_input, kUntouched, kAll},
  });
}

// 2049 characters fit, quoted or not, and 2050 is a syntax error. A doubled delimiter counts as
// one, so 2049 pairs fit and one pair more does not. The limit covers parts gathered over several
// lines: 2049 plus y fails, while 2048 plus y fits.
TEST(FreeFormText, ValueBufferHolds2049Characters) {
  const std::string doubled_2049 = [] {
    std::string text;
    for (int i = 0; i < 2049; ++i) text += "''";
    return text;
  }();
  check_text_rows({
      {{k2049}, Outcome::assigned, "xxxxxx"},
      {{k2050}, Outcome::syntax_error},
      {{"'" + k2049 + "'"}, Outcome::assigned, "xxxxxx"},
      {{"'" + k2050 + "'"}, Outcome::syntax_error},
      {{"'" + doubled_2049 + "'"}, Outcome::assigned, "''''''"},
      {{"'" + doubled_2049 + "'''"}, Outcome::syntax_error},
      {{"'" + k2049, "y'"}, Outcome::syntax_error, kUntouched, 2},
      {{"'" + k2049.substr(1), "y'"}, Outcome::assigned, "xxxxxx", 2},
  });
}

// A failing source status is passed on as the matching outcome, and the field is left alone. This
// holds before any line, after a blank line, and inside an unfinished quoted value.
TEST(FreeFormText, ReadFailuresPassThrough) {
  using Status = LineSource::Status;
  const std::vector<std::pair<Status, Outcome>> failures = {
      {Status::read_failed, Outcome::read_failed},
      {Status::too_long, Outcome::record_too_long},
  };
  for (const auto& [status, outcome] : failures) {
    check_text_rows({{{}, outcome, kUntouched, 0},
                     {{" "}, outcome, kUntouched, 1},
                     {{"'AB"}, outcome, kUntouched, 1}},
                    status);
  }
}

// What follows a value on its line is dropped. AB CD gives AB, and the next call reads 'E. After
// EF is gathered over two lines, G is dropped and the third call reads H.
TEST(FreeFormText, EachCallStartsOnAFreshLine) {
  ScriptedLines lines({"AB CD", "'E", "F' G", "H"});
  std::vector<char> buffer(kValueBufferSize);
  std::string field = kUntouched;
  ASSERT_EQ(scan_text_value(lines, buffer, field), Outcome::assigned);
  EXPECT_EQ(field, "AB    ");
  ASSERT_EQ(scan_text_value(lines, buffer, field), Outcome::assigned);
  EXPECT_EQ(field, "EF    ");
  ASSERT_EQ(scan_text_value(lines, buffer, field), Outcome::assigned);
  EXPECT_EQ(field, "H     ");
}

// The field's own length sets cutting and padding: ABC into two bytes gives AB, and AB into ten
// gets eight blanks.
TEST(FreeFormText, FieldLengthOtherThanSix) {
  ScriptedLines lines({"'ABC'", "AB"});
  std::vector<char> buffer(kValueBufferSize);
  std::string shorter(2, '\0');
  EXPECT_EQ(scan_text_value(lines, buffer, shorter), Outcome::assigned);
  EXPECT_EQ(shorter, "AB");
  std::string longer(10, '\0');
  EXPECT_EQ(scan_text_value(lines, buffer, longer), Outcome::assigned);
  EXPECT_EQ(longer, "AB        ");
}

// For integers, a quoted value is a conversion error. A single '(' is skipped, even alone on a
// line or after a repeat count. A T or F token, optionally after a dot, gives -1 or 0 judged by
// that letter alone. A sign before a logical token, or a ')' where the value should start, is a
// syntax error.
TEST(FreeFormInteger, FirstCharacterDecidesTheKindOfValue) {
  check_integer_rows({
      {{"/"}, Outcome::unchanged},
      {{"/5"}, Outcome::unchanged},
      {{","}, Outcome::unchanged},
      {{",5"}, Outcome::unchanged},
      {{"'12'"}, Outcome::conversion_error},
      {{"\"12\""}, Outcome::conversion_error},
      {{"''"}, Outcome::conversion_error},
      // "(" is skipped once; a second one, or a ")", is a syntax error
      {{"(25"}, Outcome::assigned, 25},
      {{"( 25"}, Outcome::assigned, 25},
      {{"(", "25"}, Outcome::assigned, 25, 2},
      {{"(3*25"}, Outcome::assigned, 25},
      {{"((25"}, Outcome::syntax_error},
      {{"( (25"}, Outcome::syntax_error},
      {{"(3*(25"}, Outcome::syntax_error},
      {{")"}, Outcome::syntax_error},
      {{")25"}, Outcome::syntax_error},
      // logical tokens: only the first letter counts
      {{"T"}, Outcome::assigned, -1},
      {{"t"}, Outcome::assigned, -1},
      {{"TRUE"}, Outcome::assigned, -1},
      {{"Ten"}, Outcome::assigned, -1},
      {{".true."}, Outcome::assigned, -1},
      {{"F"}, Outcome::assigned, 0},
      {{"f"}, Outcome::assigned, 0},
      {{".f"}, Outcome::assigned, 0},
      {{"FALSE)"}, Outcome::assigned, 0},
      {{".x"}, Outcome::syntax_error},
      {{"+T"}, Outcome::syntax_error},
      // numbers, ended by blank, comma, slash or ")"
      {{"  007"}, Outcome::assigned, 7},
      {{"+25"}, Outcome::assigned, 25},
      {{"25 students"}, Outcome::assigned, 25},
      {{"25,30"}, Outcome::assigned, 25},
      {{"25/"}, Outcome::assigned, 25},
      {{"25)"}, Outcome::assigned, 25},
      {{"25\t9"}, Outcome::assigned, 25},
      {{"abc"}, Outcome::syntax_error},
      {{"*"}, Outcome::syntax_error},
      {{std::string("\0", 1)}, Outcome::syntax_error},
  });
}

// Tokens must fit int32, and leading zeros do not count against this. One beyond either limit is a
// conversion error, as is a sign inside the digits, as in 5-3. A trailing non-digit or a lone or
// doubled sign is a syntax error.
TEST(FreeFormInteger, IntegerTokens) {
  check_integer_rows({
      {{"2147483647"}, Outcome::assigned, 2147483647},
      {{"-2147483648"}, Outcome::assigned, -2147483647 - 1},
      {{"000000000000000000002147483647"}, Outcome::assigned, 2147483647},
      {{"-0"}, Outcome::assigned, 0},
      {{"2147483648"}, Outcome::conversion_error},
      {{"-2147483649"}, Outcome::conversion_error},
      {{"99999999999999999999999999"}, Outcome::conversion_error},
      {{"5-3"}, Outcome::conversion_error},
      {{"1+2+3"}, Outcome::conversion_error},
      {{"25x"}, Outcome::syntax_error},
      {{std::string("25\0", 3)}, Outcome::syntax_error},
      {{"-"}, Outcome::syntax_error},
      {{"+"}, Outcome::syntax_error},
      {{"5-"}, Outcome::syntax_error},
      {{"+-5"}, Outcome::syntax_error},
      {{"--5"}, Outcome::syntax_error},
  });
}

// A fraction or an exponent letter (E, D or Q, either case) makes the token a real, which is
// truncated toward zero and keeps only its low 32 bits. E.g. 3000000000 minus 4294967296 gives
// -1294967296, and 4294967297.5 truncates to 4294967297, whose low 32 bits are 1. 9.3e18 and
// -9.3e18 give 0, while 1e400 is a conversion error.
TEST(FreeFormInteger, RealTokensAreTruncatedToTheLow32Bits) {
  check_integer_rows({
      {{"25.9"}, Outcome::assigned, 25},
      {{"-25.9"}, Outcome::assigned, -25},
      {{"1e2"}, Outcome::assigned, 100},
      {{"1.5D1"}, Outcome::assigned, 15},
      {{"1.5q1"}, Outcome::assigned, 15},
      {{"-0.5"}, Outcome::assigned, 0},
      {{".5"}, Outcome::assigned, 0},
      {{"5."}, Outcome::assigned, 5},
      {{"3000000000.0"}, Outcome::assigned, -1294967296},
      {{"2147483648.0"}, Outcome::assigned, -2147483647 - 1},
      {{"4294967297.5"}, Outcome::assigned, 1},
      {{"9.2e18"}, Outcome::assigned, -1650982912},
      {{"9.3e18"}, Outcome::assigned, 0},
      {{"-9.3e18"}, Outcome::assigned, 0},
      {{"1e-400"}, Outcome::assigned, 0},
      {{"1e400"}, Outcome::conversion_error},
      {{"5E"}, Outcome::conversion_error},
      {{"1.5+3"}, Outcome::conversion_error},
      {{"1e2.5"}, Outcome::conversion_error},
      {{"5e+-3"}, Outcome::syntax_error},
      {{"-.+5"}, Outcome::syntax_error},
      {{"5e-"}, Outcome::syntax_error},
      {{"."}, Outcome::syntax_error},
      {{"5..0"}, Outcome::syntax_error},
      {{"5e3e2"}, Outcome::syntax_error},
      {{"e5"}, Outcome::syntax_error},
      {{"-e5"}, Outcome::syntax_error},
      {{"5-e3"}, Outcome::syntax_error},
  });
}

// A repeat count may be signed, negative or zero, and never changes the value. What follows the
// star is read as if it stood alone, so 3*2.5 gives 2. A blank or separator after the star leaves
// the field unchanged. A real count, or a count with an inner sign, is a conversion error. A sign
// right before the star is a syntax error.
TEST(FreeFormInteger, RepeatForms) {
  check_integer_rows({
      {{"3*25"}, Outcome::assigned, 25},      {{"0*7"}, Outcome::assigned, 7},
      {{"-2*7"}, Outcome::assigned, 7},       {{"+3*7"}, Outcome::assigned, 7},
      {{"2*3*7"}, Outcome::assigned, 7},      {{"3*T"}, Outcome::assigned, -1},
      {{"3*.f"}, Outcome::assigned, 0},       {{"3*(7"}, Outcome::assigned, 7},
      {{"3*2.5"}, Outcome::assigned, 2},      {{"3*"}, Outcome::unchanged},
      {{"3* 7"}, Outcome::unchanged},         {{"3*,7"}, Outcome::unchanged},
      {{"3*/"}, Outcome::unchanged},          {{"3*'7'"}, Outcome::conversion_error},
      {{"1.5*3"}, Outcome::conversion_error}, {{"1e2*3"}, Outcome::conversion_error},
      {{"5-3*4"}, Outcome::conversion_error}, {{"99999999999*7"}, Outcome::conversion_error},
      {{"-*5"}, Outcome::syntax_error},       {{"5-*3"}, Outcome::syntax_error},
      {{"3*)"}, Outcome::syntax_error},       {{"3*x"}, Outcome::syntax_error},
  });
}

// As with text, leading blank lines are skipped and an unquoted value never reads on. A quoted
// integer split over two lines is read whole before it is rejected. The 2050-character limit is
// met before the quote is rejected.
TEST(FreeFormInteger, LinesBeforeAndAcrossTheValue) {
  check_integer_rows({
      {{"", "  ", "\t", " 25"}, Outcome::assigned, 25, 4},
      {{"25", "30"}, Outcome::assigned, 25, 1},
      {{"'12", "3'"}, Outcome::conversion_error, 4711, 2},
      {{"'" + k2050 + "'"}, Outcome::syntax_error},
      {{}, Outcome::end_of_input, 4711, 0},
      {{"", ""}, Outcome::end_of_input, 4711, kAll},
      {{"(", ""}, Outcome::end_of_input, 4711, kAll},
      {{"'12"}, Outcome::end_of_input, 4711, kAll},
  });
}

// The buffer's size lowers the limit: with three bytes ABC is a syntax error but AB is assigned,
// and an empty span rejects even A. Each call consumes one line.
TEST(FreeFormScanner, ShortValueBufferLowersTheLimitSafely) {
  ScriptedLines lines({"ABC", "AB", "A"});
  std::string field = kUntouched;
  std::vector<char> three(3);
  EXPECT_EQ(scan_text_value(lines, three, field), Outcome::syntax_error);
  EXPECT_EQ(scan_text_value(lines, three, field), Outcome::assigned);
  EXPECT_EQ(field, "AB    ");
  EXPECT_EQ(scan_text_value(lines, std::span<char>(), field), Outcome::syntax_error);
}

}  // namespace
}  // namespace text
