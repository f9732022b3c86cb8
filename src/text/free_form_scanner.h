// The scanner of free-form answers: finds one value in the input lines and
// converts it for a text field or a 32-bit integer field. Pure: it sees lines,
// never a stream, and reports its outcome instead of ending the run; the
// caller turns a failure into its diagnostic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "text/input_lines.h"

namespace text {

enum class ScanOutcome {
  assigned,          // the field received a value
  unchanged,         // null value, slash, or a repeat count without value
  end_of_input,      // error 24
  syntax_error,      // error 59
  conversion_error,  // error 64
  read_failed,       // error 39
  record_too_long,   // error 22
};

// The size of the value buffer; a text value holds at most one byte less.
inline constexpr std::size_t kValueBufferSize = 2050;

// Each call starts on a fresh line from `lines` and reads further lines only
// while it looks for the value or continues a quoted value; the rest of the
// last line it touched is dropped. `value_buffer` is the caller's scratch
// area of kValueBufferSize bytes (a smaller one lowers the text limit to its
// size minus one). The field is written only on ScanOutcome::assigned: a text
// field then holds the value cut or blank-padded to field.size().
ScanOutcome scan_text_value(LineSource& lines, std::span<char> value_buffer, std::span<char> field);
ScanOutcome scan_integer_value(LineSource& lines, std::span<char> value_buffer,
                               std::int32_t& field);

}  // namespace text
