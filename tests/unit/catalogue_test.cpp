// The message catalogue, the severity words and the diagnostic line.
#include "diagnostics/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"

namespace diagnostics {
namespace {

struct Expected {
  std::uint16_t number;
  std::string text;
};

const std::vector<Expected> kEveryEntry = {
    {9, "permission to access file denied, unit %d, file %s"},
    {22, "input record too long, unit %d, file %s"},
    {24, "end-of-file during read, unit %d, file %s"},
    {28, "CLOSE error, unit %d, file %s"},
    {29, "file not found, unit %d, file %s"},
    {30, "open failure, unit %d, file %s"},
    {38, "error during write, unit %d, file %s"},
    {39, "error during read, unit %d, file %s"},
    {41, "insufficient virtual memory"},
    {42, "no such device, unit %d, file %s"},
    {43, "file name specification error, unit %d, file %s"},
    {47, "write to READONLY file, unit %d, file %s"},
    {59, "list-directed I/O syntax error, unit %d, file %s"},
    {64, "input conversion error, unit %d, file %s"},
    {157, "Program Exception - access violation"},
    {158, "Program Exception - datatype misalignment"},
    {159, "Program Exception - breakpoint"},
    {160, "Program Exception - single step"},
    {161, "Program Exception - array bounds exceeded"},
    {162, "Program Exception - denormal floating-point operand"},
    {163, "Program Exception - floating stack check"},
    {164, "Program Exception - integer divide by zero"},
    {165, "Program Exception - integer overflow"},
    {166, "Program Exception - privileged instruction"},
    {167, "Program Exception - in page error"},
    {168, "Program Exception - illegal instruction"},
    {169, "Program Exception - noncontinuable exception"},
    {170, "Program Exception - stack overflow"},
    {171, "Program Exception - invalid disposition"},
    {172, "Program Exception - exception code = 0x%lx (%ld)"},
    {179, "Cannot allocate array - overflow on array size calculation."},
    {200, "program aborting due to %s event"},
};

TEST(Catalogue, EveryEntryHasItsText) {
  for (const Expected& entry : kEveryEntry) {
    EXPECT_EQ(catalogue_text(entry.number), entry.text) << entry.number;
  }
  // ... and the catalogue holds nothing else.
  std::set<std::uint16_t> listed;
  for (const Expected& entry : kEveryEntry) listed.insert(entry.number);
  std::set<std::uint16_t> present;
  for (const CatalogueEntry& entry : catalogue_entries()) present.insert(entry.number);
  EXPECT_EQ(present, listed);
}

TEST(Catalogue, AnyOtherNumberIsNotFound) {
  for (const std::uint16_t number : {0, 1, 8, 10, 23, 40, 65, 66, 156, 173, 178, 199, 201, 65535}) {
    EXPECT_EQ(catalogue_text(number), "Message not found") << number;
  }
}

TEST(Catalogue, SeverityWordFollowsTheClass) {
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diagnostic_line(c.status, c.arguments.data(), c.arguments.size()), c.line);
  }
}

TEST(Catalogue, LineIsMeasuredBeforeItIsWritten) {
  const Argument arguments[] = {-4, "CONIN$"};
  TextSink measure(nullptr, 0);
  put_diagnostic_line(measure, severe_status(24), arguments, 2);
  EXPECT_FALSE(measure.fits());
  EXPECT_EQ(
      measure.needed(),
      std::string("forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\n").size());
  // A sink too small keeps the beginning and still counts the whole.
  char small[10];
  TextSink cut(small, sizeof small);
  put_diagnostic_line(cut, severe_status(24), arguments, 2);
  EXPECT_EQ(cut.text(), "forrtl: se");
  EXPECT_EQ(cut.needed(), measure.needed());
}

TEST(Catalogue, ExceptionCodesChooseTheirNumbers) {
  namespace code = platform::exception_code;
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
    EXPECT_EQ(exception_error_number(exception), number) << std::hex << exception;
  }
}

}  // namespace
}  // namespace diagnostics
