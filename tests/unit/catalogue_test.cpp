// The message catalogue, the severity words and the diagnostic line.
#include "diagnostics/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagnostics/status.h"
#include "ending/processor_exceptions.h"
#include "platform/exceptions.h"

namespace diagnostics {
namespace {

// The diagnostic line as a string: measured first, then written into a
// string of that size, as the report does into its buffer.
std::string diagnostic_line(std::uint32_t status, const Argument* arguments, std::size_t count) {
  // A sink with no buffer and zero size writes nothing but counts the bytes the line needs.
  TextSink measure(nullptr, 0);
  put_diagnostic_line(measure, status, arguments, count);
  // Sized to the count, which includes the closing "\r\n" but no terminator, so the second pass
  // fits exactly.
  std::string line(measure.needed(), '\0');
  TextSink sink(line.data(), line.size());
  put_diagnostic_line(sink, status, arguments, count);
  return line;
}

// Every entry as the program emits it: the diagnostic line, with the values it
// is raised with filled in.
struct Emitted {
  std::uint16_t number;
  // The values in the order the entry's placeholders take them.
  std::vector<Argument> arguments;
  // Without the "\r\n" the sink adds; the search below appends it.
  std::string line;
};

// A path with blanks, to show the file name is put whole.
const std::string kResult = "/home/t/Numere de ordine - Grupa X1    .rez";

// One line per catalogue number, in the form the program prints. Unit -4 goes with CONIN$, -1 with
// CONOUT$ and 1 with the result file throughout.
const std::vector<Emitted> kEveryEntry = {
    {9,
     {1, kResult},
     "forrtl: severe (9): permission to access file denied, unit 1, file " + kResult},
    {22, {-4, "CONIN$"}, "forrtl: severe (22): input record too long, unit -4, file CONIN$"},
    {24, {-4, "CONIN$"}, "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$"},
    {28, {-1, "CONOUT$"}, "forrtl: severe (28): CLOSE error, unit -1, file CONOUT$"},
    {29, {1, kResult}, "forrtl: severe (29): file not found, unit 1, file " + kResult},
    {30, {1, kResult}, "forrtl: severe (30): open failure, unit 1, file " + kResult},
    {38, {-1, "CONOUT$"}, "forrtl: severe (38): error during write, unit -1, file CONOUT$"},
    {39, {-4, "CONIN$"}, "forrtl: severe (39): error during read, unit -4, file CONIN$"},
    {41, {}, "forrtl: severe (41): insufficient virtual memory"},
    {42, {1, kResult}, "forrtl: severe (42): no such device, unit 1, file " + kResult},
    {43,
     {1, kResult},
     "forrtl: severe (43): file name specification error, unit 1, file " + kResult},
    {47, {1, kResult}, "forrtl: severe (47): write to READONLY file, unit 1, file " + kResult},
    {59,
     {-4, "CONIN$"},
     "forrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$"},
    {64, {-4, "CONIN$"}, "forrtl: severe (64): input conversion error, unit -4, file CONIN$"},
    {157, {}, "forrtl: severe (157): Program Exception - access violation"},
    {158, {}, "forrtl: severe (158): Program Exception - datatype misalignment"},
    {159, {}, "forrtl: severe (159): Program Exception - breakpoint"},
    {160, {}, "forrtl: severe (160): Program Exception - single step"},
    {161, {}, "forrtl: severe (161): Program Exception - array bounds exceeded"},
    {162, {}, "forrtl: severe (162): Program Exception - denormal floating-point operand"},
    {163, {}, "forrtl: severe (163): Program Exception - floating stack check"},
    {164, {}, "forrtl: severe (164): Program Exception - integer divide by zero"},
    {165, {}, "forrtl: severe (165): Program Exception - integer overflow"},
    {166, {}, "forrtl: severe (166): Program Exception - privileged instruction"},
    {167, {}, "forrtl: severe (167): Program Exception - in page error"},
    {168, {}, "forrtl: severe (168): Program Exception - illegal instruction"},
    {169, {}, "forrtl: severe (169): Program Exception - noncontinuable exception"},
    {170, {}, "forrtl: severe (170): Program Exception - stack overflow"},
    {171, {}, "forrtl: severe (171): Program Exception - invalid disposition"},
    // A floating-point divide by zero (C000008E hex): its low 16 bits, twice.
    {172,
     {std::int64_t{0x8E}, std::int64_t{0x8E}},
     "forrtl: severe (172): Program Exception - exception code = 0x8e (142)"},
    {179, {}, "forrtl: severe (179): Cannot allocate array - overflow on array size calculation."},
    {200, {"control-BREAK"}, "forrtl: error (200): program aborting due to control-BREAK event"},
};

// Every entry of the catalogue is rendered with the values of its line above,
// all into one text, which must then hold each of these lines exactly once
// and no placeholder: a text under another number, a placeholder left or
// filled from the wrong value, and an entry without a line here all fail.
TEST(Catalogue, EveryEntryRendersItsLineOnce) {
  std::string emitted;
  for (const CatalogueEntry& entry : catalogue_entries()) {
    const auto listed = std::find_if(kEveryEntry.begin(), kEveryEntry.end(),
                                     [&](const Emitted& e) { return e.number == entry.number; });
    // Reported, then skipped, so every other entry is still checked.
    if (listed == kEveryEntry.end()) {
      ADD_FAILURE() << "catalogue entry " << entry.number << " has no line here";
      continue;
    }
    // status_of supplies each number's severity: the lines show "error" for 200 and "severe" for
    // the rest.
    emitted += diagnostic_line(status_of(entry.number), listed->arguments.data(),
                               listed->arguments.size());
  }
  // No value here contains '%', so any '%' left is an unfilled placeholder.
  EXPECT_EQ(emitted.find('%'), std::string::npos);
  for (const Emitted& expected : kEveryEntry) {
    // Matching with the line end keeps a line from being counted inside a longer one. Searching
    // again from at + 1 counts every occurrence.
    const std::string line = expected.line + "\r\n";
    std::size_t times = 0;
    for (std::size_t at = emitted.find(line); at != std::string::npos;
         at = emitted.find(line, at + 1)) {
      ++times;
    }
    EXPECT_EQ(times, 1u) << expected.line;
  }
  // The whole rendering is printed only when a check above failed.
  if (HasFailure()) ADD_FAILURE() << "the catalogue rendered:\n" << emitted;
}

TEST(Catalogue, AnyOtherNumberIsNotFound) {
  // Numbers next to each end of the catalogue's runs, plus 0 and 65535.
  for (const std::uint16_t number : {0, 1, 8, 10, 23, 40, 65, 66, 156, 173, 178, 199, 201, 65535}) {
    EXPECT_EQ(catalogue_text(number), "Message not found") << number;
  }
}

TEST(Catalogue, SeverityWordFollowsTheClass) {
  // The top two bits choose the word: 00 gives none, 01 info, 10 error and 11 severe. 0xFFFFFFFF
  // has both bits set.
  const std::pair<std::uint32_t, std::string> cases[] = {
      {0x00000018u, "forrtl"},         {0x40000018u, "forrtl: info"},
      {0x800000C8u, "forrtl: error"},  {0xC0000018u, "forrtl: severe"},
      {0xFFFFFFFFu, "forrtl: severe"},
  };
  for (const auto& [status, word] : cases) EXPECT_EQ(severity_word(status), word) << status;
}

TEST(Catalogue, DiagnosticLines) {
  struct Case {
    std::uint32_t status;
    std::vector<Argument> arguments;
    std::string line;
  };
  // 0x800000C8 prints "error (200)": the class comes from the top bits and the number from the low
  // bits. Entry 172 prints its value as lowercase hex and as decimal. A missing or empty value
  // leaves its place blank. A value containing % is copied as it is, not read as a format.
  const Case cases[] = {
      {severe_status(24),
       {-4, "CONIN$"},
       "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\n"},
      {severe_status(38),
       {1, "/home/t/Numere de ordine - Grupa X1    .rez"},
       "forrtl: severe (38): error during write, unit 1, file /home/t/Numere de ordine - Grupa "
       "X1    .rez\r\n"},
      {severe_status(41), {}, "forrtl: severe (41): insufficient virtual memory\r\n"},
      {0x800000C8u,
       {"window-CLOSE"},
       "forrtl: error (200): program aborting due to window-CLOSE event\r\n"},
      {severe_status(172),
       {std::int64_t{0x1F}, std::int64_t{0x1F}},
       "forrtl: severe (172): Program Exception - exception code = 0x1f (31)\r\n"},
      {severe_status(172),
       {std::int64_t{0xFFFF}, std::int64_t{0xFFFF}},
       "forrtl: severe (172): Program Exception - exception code = 0xffff (65535)\r\n"},
      {severe_status(500), {}, "forrtl: severe (500): Message not found\r\n"},
      {make_status(Severity::info, 24),
       {-1, "CONOUT$"},
       "forrtl: info (24): end-of-file during read, unit -1, file CONOUT$\r\n"},
      // A missing value leaves its placeholder out.
      {severe_status(9),
       {-4},
       "forrtl: severe (9): permission to access file denied, unit -4, file \r\n"},
      {severe_status(29),
       {std::int64_t{-2147483648LL}, ""},
       "forrtl: severe (29): file not found, unit -2147483648, file \r\n"},
      // A value is put as it is, placeholders and all.
      {severe_status(30),
       {1, "/tmp/100%d %s.rez"},
       "forrtl: severe (30): open failure, unit 1, file /tmp/100%d %s.rez\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diagnostic_line(c.status, c.arguments.data(), c.arguments.size()), c.line);
  }
}

TEST(Catalogue, LineIsMeasuredBeforeItIsWritten) {
  const Argument arguments[] = {-4, "CONIN$"};
  TextSink measure(nullptr, 0);
  put_diagnostic_line(measure, severe_status(24), arguments, 2);
  // A zero-size sink cannot hold a non-empty line.
  EXPECT_FALSE(measure.fits());
  EXPECT_EQ(
      measure.needed(),
      std::string("forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\n").size());
  // A sink too small keeps the beginning and still counts the whole.
  char small[10];
  // All ten bytes hold text and none is kept for a terminator, so the cut text is exactly ten
  // characters. needed still counts the whole line.
  TextSink cut(small, sizeof small);
  put_diagnostic_line(cut, severe_status(24), arguments, 2);
  EXPECT_EQ(cut.text(), "forrtl: se");
  EXPECT_EQ(cut.needed(), measure.needed());
}

TEST(Catalogue, ExceptionCodesChooseTheirNumbers) {
  namespace code = platform::exception_code;
  // The listed codes take 157 to 171 in order. Both floating-point codes and any code not in the
  // list take 172, whose line prints the code's low 16 bits.
  const std::pair<std::uint32_t, std::uint16_t> cases[] = {
      {code::access_violation, 157},
      {code::datatype_misalignment, 158},
      {code::breakpoint, 159},
      {code::single_step, 160},
      {code::array_bounds_exceeded, 161},
      {code::float_denormal_operand, 162},
      {code::float_stack_check, 163},
      {code::integer_divide_by_zero, 164},
      {code::integer_overflow, 165},
      {code::privileged_instruction, 166},
      {code::in_page_error, 167},
      {code::illegal_instruction, 168},
      {code::noncontinuable_exception, 169},
      {code::stack_overflow, 170},
      {code::invalid_disposition, 171},
      {code::float_divide_by_zero, 172},
      {code::float_invalid_operation, 172},
      {31, 172},
      {0xE06D7363u, 172},
  };
  for (const auto& [exception, number] : cases) {
    EXPECT_EQ(ending::exception_error_number(exception), number) << std::hex << exception;
  }
}

}  // namespace
}  // namespace diagnostics
