/*
 * Holds the message catalogue as a constexpr array sorted by error number, checked at compile
 * time, and answers every lookup by binary search through entry_of. The status class, the OS-line
 * flag and the text all come from that one lookup, each with its own fallback for a number without
 * an entry: severe, no OS line, "Message not found". put_diagnostic_line joins the severity word,
 * the number and the filled text, writing only through the sink.
 */
#include "diagnostics/catalogue.h"

#include <algorithm>
#include <array>

#include "diagnostics/status.h"

namespace diagnostics {

namespace {

using Entry = CatalogueEntry;

// A severe entry whose diagnostic line stands alone, without the OS error line before it.
constexpr Entry severe(std::uint16_t number, std::string_view text) {
  return {number, Severity::severe, OsErrorLine::none, text};
}
// A severe entry whose diagnostic follows the OS's own text when the stream held an OS error code.
constexpr Entry severe_after_os_line(std::uint16_t number, std::string_view text) {
  return {number, Severity::severe, OsErrorLine::first, text};
}
// Error class: no traceback, and issuing it returns.
constexpr Entry error_class(std::uint16_t number, std::string_view text) {
  return {number, Severity::error, OsErrorLine::none, text};
}

// Entries must stay in ascending number order, each number once, because entry_of's lower_bound
// depends on it; the static_assert below rejects any table that breaks this.
constexpr std::array kCatalogue{
    severe(error::permission_denied, "permission to access file denied, unit %d, file %s"),
    severe(error::record_too_long, "input record too long, unit %d, file %s"),
    severe(error::end_of_file, "end-of-file during read, unit %d, file %s"),
    severe_after_os_line(error::close_failed, "CLOSE error, unit %d, file %s"),
    severe(error::file_not_found, "file not found, unit %d, file %s"),
    severe_after_os_line(error::open_failed, "open failure, unit %d, file %s"),
    severe_after_os_line(error::write_failed, "error during write, unit %d, file %s"),
    severe_after_os_line(error::read_failed, "error during read, unit %d, file %s"),
    severe(error::out_of_memory, "insufficient virtual memory"),
    severe(error::no_such_device, "no such device, unit %d, file %s"),
    severe(error::bad_file_name, "file name specification error, unit %d, file %s"),
    severe(error::write_to_read_only, "write to READONLY file, unit %d, file %s"),
    severe(error::syntax_error, "list-directed I/O syntax error, unit %d, file %s"),
    severe(error::conversion_error, "input conversion error, unit %d, file %s"),
    severe(error::exception_access_violation, "Program Exception - access violation"),
    severe(error::exception_datatype_misalignment, "Program Exception - datatype misalignment"),
    severe(error::exception_breakpoint, "Program Exception - breakpoint"),
    severe(error::exception_single_step, "Program Exception - single step"),
    severe(error::exception_array_bounds_exceeded, "Program Exception - array bounds exceeded"),
    severe(error::exception_float_denormal_operand,
           "Program Exception - denormal floating-point operand"),
    severe(error::exception_float_stack_check, "Program Exception - floating stack check"),
    severe(error::exception_integer_divide_by_zero, "Program Exception - integer divide by zero"),
    severe(error::exception_integer_overflow, "Program Exception - integer overflow"),
    severe(error::exception_privileged_instruction, "Program Exception - privileged instruction"),
    severe(error::exception_in_page_error, "Program Exception - in page error"),
    severe(error::exception_illegal_instruction, "Program Exception - illegal instruction"),
    severe(error::exception_noncontinuable_exception,
           "Program Exception - noncontinuable exception"),
    severe(error::exception_stack_overflow, "Program Exception - stack overflow"),
    severe(error::exception_invalid_disposition, "Program Exception - invalid disposition"),
    severe(error::exception_other, "Program Exception - exception code = 0x%lx (%ld)"),
    severe(error::array_size_overflow,
           "Cannot allocate array - overflow on array size calculation."),
    error_class(error::console_event, "program aborting due to %s event"),
};

// Compares each neighbouring pair, so a duplicate number or a swapped pair both fail the >= test.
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

namespace {

// lower_bound yields the first entry whose number is not below the one sought; looking up 25 lands
// on 28, whose number differs, so the result is nullptr.
const Entry* entry_of(std::uint16_t error_number) {
  const auto entry =
      std::lower_bound(kCatalogue.begin(), kCatalogue.end(), error_number,
                       [](const Entry& e, std::uint16_t number) { return e.number < number; });
  if (entry == kCatalogue.end() || entry->number != error_number) return nullptr;
  return &*entry;
}

}  // namespace

std::string_view catalogue_text(std::uint16_t error_number) {
  const Entry* entry = entry_of(error_number);
  return entry ? entry->text : "Message not found";
}

std::uint32_t status_of(std::uint16_t error_number) {
  const Entry* entry = entry_of(error_number);
  // A number without an entry still carries the severe class, so issuing it ends the run.
  return make_status(entry ? entry->severity : Severity::severe, error_number);
}

bool shows_os_error_line(std::uint16_t error_number) {
  const Entry* entry = entry_of(error_number);
  // An unknown number never shows the OS line.
  return entry && entry->os_error_line == OsErrorLine::first;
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
  // status >> 30 leaves only 0 to 3, so the severe class is what reaches this line.
  return "forrtl: severe";
}

// Walks the text once, copying it byte by byte; at a '%', spec moves past an optional 'l', so
// "%lx" in "0x%lx (%ld)" reads 'x' as its conversion. A '%' followed by anything else, or "%l" at
// the very end, is copied literally.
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
    // The loop's ++i then steps past the conversion letter, so the whole placeholder is consumed
    // even when no argument is left for it.
    i = spec;
    if (next >= count) continue;
    const Argument& argument = arguments[next++];
    if (!argument.is_number) {
      sink.put(argument.text);
    } else if (conversion == 'x') {
      // The cast keeps the number's bits, so a negative code prints as its two's-complement
      // hexadecimal.
      sink.put_hex(static_cast<std::uint64_t>(argument.number), 1, false);
    } else {
      sink.put_decimal(argument.number);
    }
  }
}

void put_diagnostic_line(TextSink& sink, std::uint32_t status, const Argument* arguments,
                         std::size_t count) {
  // For a severe status of 29 with arguments 10 and "x" this writes "forrtl: severe (29): file not
  // found, unit 10, file x" and then CR LF.
  sink.put(severity_word(status));
  sink.put(" (");
  sink.put_decimal(number_of(status));
  sink.put("): ");
  fill_placeholders(sink, catalogue_text(number_of(status)), arguments, count);
  sink.put("\r\n");
}

}  // namespace diagnostics
