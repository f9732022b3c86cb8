// The message catalogue (error number to message text), the severity words
// and the diagnostic line. Pure functions; the line is formatted without
// allocating, so that it can be built while the process is failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "diagnostics/status.h"
#include "diagnostics/text_sink.h"

namespace diagnostics {

// One value for a "%d" or "%s" placeholder of a catalogue text.
struct Argument {
  Argument(std::int64_t number) : is_number(true), number(number) {}
  Argument(std::int32_t number) : is_number(true), number(number) {}
  Argument(std::string_view text) : is_number(false), text(text) {}
  Argument(const char* text) : is_number(false), text(text) {}
  Argument(const std::string& text) : is_number(false), text(text) {}
  bool is_number;
  std::int64_t number = 0;
  std::string_view text;
};

// Whether the OS's own text for the stream's failure comes before the
// diagnostic line: for a failed read, write or close, whose number does not
// tell the cause, and an open failure reported under the general number.
enum class OsErrorLine : std::uint8_t { none, first };

// A catalogue entry carries what decides its diagnostic: the class (and so
// the exit status), the OS line, the text.
struct CatalogueEntry {
  std::uint16_t number;
  Severity severity;
  OsErrorLine os_error_line;
  std::string_view text;  // without its line end
};

// Every entry, sorted by number.
std::span<const CatalogueEntry> catalogue_entries();

// The status a diagnostic of this number carries: its entry's class, severe
// for a number without an entry.
std::uint32_t status_of(std::uint16_t error_number);

// Whether a stream failure of this number shows the OS's text first, when
// the stream holds an OS error code.
bool shows_os_error_line(std::uint16_t error_number);

// The catalogue text for the error number (without line end), or "Message not
// found" when the catalogue has no entry for it.
std::string_view catalogue_text(std::uint16_t error_number);

// The severity word for the status's class: "forrtl", "forrtl: info", ...
std::string_view severity_word(std::uint32_t status);

// Fills the placeholders in order: "%d" and "%ld" take the next argument in
// decimal, "%lx" in lower-case hexadecimal, "%s" as a text. A placeholder
// without an argument is left out.
void fill_placeholders(TextSink& sink, std::string_view text, const Argument* arguments,
                       std::size_t count);

// The diagnostic line with its CR LF: "<word> (<number>): <text>".
void put_diagnostic_line(TextSink& sink, std::uint32_t status, const Argument* arguments,
                         std::size_t count);

}  // namespace diagnostics
