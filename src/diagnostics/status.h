// Status codes and the error numbers the program produces. A status is the
// exit status too (ending/termination.h).
#pragma once

#include <cstdint>

namespace diagnostics {

// Status codes: the top two bits are the severity class, the low 16 bits the
// error number shown to the user.
enum class Severity : std::uint32_t { success = 0, info = 1, error = 2, severe = 3 };

constexpr std::uint32_t make_status(Severity severity, std::uint16_t number) {
  return (static_cast<std::uint32_t>(severity) << 30) | number;
}
constexpr std::uint32_t severe_status(std::uint16_t number) {
  return make_status(Severity::severe, number);
}
constexpr Severity severity_of(std::uint32_t status) {
  return static_cast<Severity>(status >> 30);
}
constexpr std::uint16_t number_of(std::uint32_t status) {
  return static_cast<std::uint16_t>(status & 0xFFFFu);
}

// Error numbers the program produces.
namespace error {
inline constexpr std::uint16_t permission_denied = 9;
inline constexpr std::uint16_t record_too_long = 22;
inline constexpr std::uint16_t end_of_file = 24;
inline constexpr std::uint16_t close_failed = 28;
inline constexpr std::uint16_t file_not_found = 29;
inline constexpr std::uint16_t open_failed = 30;
inline constexpr std::uint16_t write_failed = 38;
inline constexpr std::uint16_t read_failed = 39;
inline constexpr std::uint16_t out_of_memory = 41;
inline constexpr std::uint16_t no_such_device = 42;
inline constexpr std::uint16_t bad_file_name = 43;
inline constexpr std::uint16_t write_to_read_only = 47;
inline constexpr std::uint16_t syntax_error = 59;
inline constexpr std::uint16_t conversion_error = 64;
// Processor exceptions, by the exception they report.
inline constexpr std::uint16_t exception_access_violation = 157;
inline constexpr std::uint16_t exception_datatype_misalignment = 158;
inline constexpr std::uint16_t exception_breakpoint = 159;
inline constexpr std::uint16_t exception_single_step = 160;
inline constexpr std::uint16_t exception_array_bounds_exceeded = 161;
inline constexpr std::uint16_t exception_float_denormal_operand = 162;
inline constexpr std::uint16_t exception_float_stack_check = 163;
inline constexpr std::uint16_t exception_integer_divide_by_zero = 164;
inline constexpr std::uint16_t exception_integer_overflow = 165;
inline constexpr std::uint16_t exception_privileged_instruction = 166;
inline constexpr std::uint16_t exception_in_page_error = 167;
inline constexpr std::uint16_t exception_illegal_instruction = 168;
inline constexpr std::uint16_t exception_noncontinuable_exception = 169;
inline constexpr std::uint16_t exception_stack_overflow = 170;
inline constexpr std::uint16_t exception_invalid_disposition = 171;
// Any other exception code.
inline constexpr std::uint16_t exception_other = 172;
inline constexpr std::uint16_t array_size_overflow = 179;
inline constexpr std::uint16_t console_event = 200;
}  // namespace error

}  // namespace diagnostics
