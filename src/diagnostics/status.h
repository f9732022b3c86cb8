// Status codes and the error numbers the program produces. A status is the
// exit status too (termination.h).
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
inline constexpr std::uint16_t array_size_overflow = 179;
inline constexpr std::uint16_t console_event = 200;
}  // namespace error

}  // namespace diagnostics
