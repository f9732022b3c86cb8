// The scanner of free-form answers: finds one value in the input lines and
// converts it for a text field or a 32-bit integer field. Pure: it sees lines,
// never a stream, and reports its outcome instead of ending the run.
#pragma once

#include <cstdint>
#include <span>

#include "records/input_lines.h"

namespace records {

enum class ScanOutcome {
  assigned,          // the field received a value
  unchanged,         // null value, slash, or a repeat count without value
  end_of_input,      // error 24
  syntax_error,      // error 59
  conversion_error,  // error 64
  read_failed,       // error 39
  read_aborted,      // error 39, after giving the console-event handler a chance
  record_too_long,   // error 22
};

// The longest text value the value buffer holds.
inline constexpr std::size_t kValueBufferSize = 2050;

// Each call starts on a fresh line from `lines` and drops the rest of the last
// line it touched. `value_buffer` is the caller's scratch area of
// kValueBufferSize bytes. The field is written only on ScanOutcome::assigned.
ScanOutcome scan_text_value(LineSource& lines, std::span<char> value_buffer,
                            std::span<char> field);
ScanOutcome scan_integer_value(LineSource& lines, std::span<char> value_buffer,
                               std::int32_t& field);

}  // namespace records
