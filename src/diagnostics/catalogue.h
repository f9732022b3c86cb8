// The message catalogue: error number to message text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace diagnostics {

// The catalogue text for the error number (without line end), or "Message not
// found" when the catalogue has no entry for it.
std::string_view catalogue_text(std::uint16_t error_number);

// The severity word for the status's class: "forrtl", "forrtl: info", ...
std::string_view severity_word(std::uint32_t status);

struct Argument;

// "%d" takes the next argument as a decimal integer, "%s" as a text, "%ld" and
// "%lx" as a decimal or hexadecimal integer.
std::string fill_placeholders(std::string_view text, const Argument* arguments, std::size_t count);

// The whole diagnostic line with its CR LF: "<word> (<number>): <text>".
std::string diagnostic_line(std::uint32_t status, const Argument* arguments, std::size_t count);

}  // namespace diagnostics
