// First reader: a plain unquoted text value or a plain decimal integer.
#include "records/free_form_scanner.h"

#include <algorithm>
#include <string_view>

namespace records {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Callers pass only statuses other than line; the final return covers that case.
ScanOutcome outcome_of(LineSource::Status status) {
  switch (status) {
    case LineSource::Status::end_of_input:
      return ScanOutcome::end_of_input;
    case LineSource::Status::read_failed:
      return ScanOutcome::read_failed;
    case LineSource::Status::read_aborted:
      return ScanOutcome::read_aborted;
    case LineSource::Status::too_long:
      return ScanOutcome::record_too_long;
    case LineSource::Status::line:
      break;
  }
  return ScanOutcome::end_of_input;
}

// Finds the first non-blank character across lines; `rest` starts there.
LineSource::Status find_value(LineSource& lines, std::string_view& rest) {
  for (;;) {
    std::string_view line;
    const LineSource::Status status = lines.next_line(line);
    if (status != LineSource::Status::line) return status;
    // Wholly blank lines are skipped, so a value may start several lines on; the blanks before it
    // are dropped.
    const auto first = std::find_if_not(line.begin(), line.end(), is_blank);
    if (first != line.end()) {
      rest = line.substr(static_cast<std::size_t>(first - line.begin()));
      return status;
    }
  }
}

}  // namespace

ScanOutcome scan_text_value(LineSource& lines, std::span<char> /*value_buffer*/,
                            std::span<char> field) {
  std::string_view rest;
  const LineSource::Status status = find_value(lines, rest);
  if (status != LineSource::Status::line) return outcome_of(status);
  // The value runs to the first blank, tab, comma or slash; if there is none, npos makes substr
  // take the rest of the line.
  const std::size_t length = rest.find_first_of(" \t,/");
  const std::string_view value = rest.substr(0, length);
  // The field is padded with blanks on the right, and a longer value is cut to field.size(); for
  // example, "ab" in a 4-character field gives "ab  ".
  std::fill(field.begin(), field.end(), ' ');
  std::copy_n(value.begin(), std::min(value.size(), field.size()), field.begin());
  return ScanOutcome::assigned;
}

ScanOutcome scan_integer_value(LineSource& lines, std::span<char> /*value_buffer*/,
                               std::int32_t& field) {
  std::string_view rest;
  const LineSource::Status status = find_value(lines, rest);
  if (status != LineSource::Status::line) return outcome_of(status);
  std::size_t position = 0;
  bool negative = false;
  // rest is not empty here, because find_value stops only at a non-blank character.
  if (rest[0] == '+' || rest[0] == '-') {
    negative = rest[0] == '-';
    ++position;
  }
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  for (; position < rest.size() && rest[position] >= '0' && rest[position] <= '9'; ++position) {
    // The clamp at 2^32 lies above every 32-bit magnitude, so long digit runs cannot overflow yet
    // still fail the range check: 99999999999 ends as 4294967296 and gives conversion_error.
    magnitude = std::min<std::int64_t>(magnitude * 10 + (rest[position] - '0'), 1LL << 32);
    ++digits;
  }
  // A lone sign, no digits, or digits followed by anything other than a blank, tab, comma or slash
  // (for example "12a") is a syntax error.
  if (digits == 0 || (position < rest.size() && rest.substr(position, 1).find_first_of(" \t,/") ==
                                                    std::string_view::npos)) {
    return ScanOutcome::syntax_error;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // -2147483648 passes, because the sign is applied to the 64-bit magnitude before the check.
  if (value < INT32_MIN || value > INT32_MAX) return ScanOutcome::conversion_error;
  field = static_cast<std::int32_t>(value);
  return ScanOutcome::assigned;
}

}  // namespace records
