#include "diagnostics/catalogue.h"

#include <algorithm>
#include <array>

#include "diagnostics/status.h"

namespace diagnostics {

namespace {

using Entry = CatalogueEntry;

constexpr std::array kCatalogue{
    Entry{error::permission_denied, "permission to access file denied, unit %d, file %s"},
    Entry{error::record_too_long, "input record too long, unit %d, file %s"},
    Entry{error::end_of_file, "end-of-file during read, unit %d, file %s"},
    Entry{error::close_failed, "CLOSE error, unit %d, file %s"},
    Entry{error::file_not_found, "file not found, unit %d, file %s"},
    Entry{error::open_failed, "open failure, unit %d, file %s"},
    Entry{error::write_failed, "error during write, unit %d, file %s"},
    Entry{error::read_failed, "error during read, unit %d, file %s"},
    Entry{error::out_of_memory, "insufficient virtual memory"},
    Entry{error::no_such_device, "no such device, unit %d, file %s"},
    Entry{error::bad_file_name, "file name specification error, unit %d, file %s"},
    Entry{error::write_to_read_only, "write to READONLY file, unit %d, file %s"},
    Entry{error::syntax_error, "list-directed I/O syntax error, unit %d, file %s"},
    Entry{error::conversion_error, "input conversion error, unit %d, file %s"},
    Entry{error::exception_access_violation, "Program Exception - access violation"},
    Entry{error::exception_datatype_misalignment, "Program Exception - datatype misalignment"},
    Entry{error::exception_breakpoint, "Program Exception - breakpoint"},
    Entry{error::exception_single_step, "Program Exception - single step"},
    Entry{error::exception_array_bounds_exceeded, "Program Exception - array bounds exceeded"},
    Entry{error::exception_float_denormal_operand,
          "Program Exception - denormal floating-point operand"},
    Entry{error::exception_float_stack_check, "Program Exception - floating stack check"},
    Entry{error::exception_integer_divide_by_zero, "Program Exception - integer divide by zero"},
    Entry{error::exception_integer_overflow, "Program Exception - integer overflow"},
    Entry{error::exception_privileged_instruction, "Program Exception - privileged instruction"},
    Entry{error::exception_in_page_error, "Program Exception - in page error"},
    Entry{error::exception_illegal_instruction, "Program Exception - illegal instruction"},
    Entry{error::exception_noncontinuable_exception,
          "Program Exception - noncontinuable exception"},
    Entry{error::exception_stack_overflow, "Program Exception - stack overflow"},
    Entry{error::exception_invalid_disposition, "Program Exception - invalid disposition"},
    Entry{error::exception_other, "Program Exception - exception code = 0x%lx (%ld)"},
    Entry{error::array_size_overflow,
          "Cannot allocate array - overflow on array size calculation."},
    Entry{error::console_event, "program aborting due to %s event"},
};

constexpr bool sorted_and_unique() {
  for (std::size_t i = 1; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i - 1].number >= kCatalogue[i].number) return false;
  }
  return true;
}
static_assert(sorted_and_unique(), "catalogue entries must be sorted by number, each once");

}  // namespace

std::span<const CatalogueEntry> catalogue_entries() {
  return kCatalogue;
}

std::string_view catalogue_text(std::uint16_t error_number) {
  const auto entry =
      std::lower_bound(kCatalogue.begin(), kCatalogue.end(), error_number,
                       [](const Entry& e, std::uint16_t number) { return e.number < number; });
  if (entry == kCatalogue.end() || entry->number != error_number) return "Message not found";
  return entry->text;
}

std::string_view severity_word(std::uint32_t status) {
  switch (severity_of(status)) {
    case Severity::success:
      return "forrtl";
    case Severity::info:
      return "forrtl: info";
    case Severity::error:
      return "forrtl: error";
    case Severity::severe:
      break;
  }
  return "forrtl: severe";
}

void fill_placeholders(TextSink& sink, std::string_view text, const Argument* arguments,
                       std::size_t count) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t spec = i + 1;
    if (text[i] == '%' && spec + 1 < text.size() && text[spec] == 'l') ++spec;
    const char conversion = spec < text.size() ? text[spec] : '\0';
    if (text[i] != '%' || (conversion != 'd' && conversion != 's' && conversion != 'x')) {
      sink.put(text[i]);
      continue;
    }
    i = spec;
    if (next >= count) continue;
    const Argument& argument = arguments[next++];
    if (!argument.is_number) {
      sink.put(argument.text);
    } else if (conversion == 'x') {
      sink.put_hex(static_cast<std::uint64_t>(argument.number), 1, false);
    } else {
      sink.put_decimal(argument.number);
    }
  }
}

void put_diagnostic_line(TextSink& sink, std::uint32_t status, const Argument* arguments,
                         std::size_t count) {
  sink.put(severity_word(status));
  sink.put(" (");
  sink.put_decimal(number_of(status));
  sink.put("): ");
  fill_placeholders(sink, catalogue_text(number_of(status)), arguments, count);
  sink.put("\r\n");
}

}  // namespace diagnostics
