// The environment variables that change how failures are shown and handled,
// read once at start-up, so that a failure (even one inside a signal handler)
// only looks at memory that is already in place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace diagnostics {

// A switch is on when its value begins with T, t, Y or y, or consists of
// decimal digits only with a value other than zero. Unset, empty and anything
// else is off.
bool switch_is_on(std::string_view value);

struct Switches {
  bool disable_stack_trace = false;         // FOR_DISABLE_STACK_TRACE
  bool full_source_file_spec = false;       // FOR_FULL_SRC_FILE_SPEC
  std::string diagnostic_log_file;          // FOR_DIAGNOSTIC_LOG_FILE (empty: none)
  bool disable_diagnostic_display = false;  // FOR_DISABLE_DIAGNOSTIC_DISPLAY
  std::string error_stream_file;            // FORT0 (empty: none)
  bool no_error_dialogs = false;            // FOR_NOERROR_DIALOGS
  bool ignore_exceptions = false;           // FOR_IGNORE_EXCEPTIONS
};

// The process's switches: read at the first call, which start-up makes before
// anything can fail.
const Switches& switches();

// FOR_NOERROR_DIALOGS: asks the OS not to show its own error dialog boxes. At
// start-up, after the console-event handler is installed (ending/handlers.h).
void apply_error_dialog_switch();

}  // namespace diagnostics
