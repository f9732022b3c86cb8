// Issuing a diagnostic: the line and the traceback of a severe one, and the
// OS error line that may come before it. Issuing only reports; ending the
// process is the caller's (ending/termination.h).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "diagnostics/catalogue.h"
#include "diagnostics/status.h"

namespace diagnostics {

// Formats and emits the diagnostic line (and, for a severe status, the
// traceback), then returns, whatever the status.
void issue_diagnostic(std::uint32_t status, std::initializer_list<Argument> arguments = {});

// The OS error line, "forrtl: " and the OS's text for the code, on the error
// stream (reopened onto FORT0's file first when that switch asks for it).
void issue_os_error_line(std::uint32_t os_error);

}  // namespace diagnostics
