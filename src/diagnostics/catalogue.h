// The message catalogue (error number to message text), the severity words
// and the diagnostic line. Pure functions; the line is formatted without
// allocating, so that it can be built while the process is failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

struct CatalogueEntry {
  std::uint16_t number;
  std::string_view text;  // without its line end
};

// Every entry, sorted by number.
std::span<const CatalogueEntry> catalogue_entries();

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
