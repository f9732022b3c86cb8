// The process: its start, its environment, its floating-point unit, its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

std::optional<std::string> environment_variable(const char* name);

// Called first thing at start-up: takes the reading the elapsed clock counts
// from, and makes a write into a pipe without reader (or past the file-size
// limit) fail with an error code instead of ending the process. On POSIX it
// also holds every standard descriptor that is closed (see standard_handle).
void start_process();

// Double precision, round to nearest, every floating-point exception masked.
void set_floating_point_environment();

// Asks the OS not to show its own error dialog boxes (no-op where there are none).
void suppress_error_dialogs();

// Ends the process at once with the status. POSIX passes on the low 8 bits.
[[noreturn]] void exit_process(std::uint32_t status);

}  // namespace platform
