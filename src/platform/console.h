// The process's standard streams and the console behind them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/handle.h"

namespace platform {

enum class StandardStream { input, output, error };

// The process's standard handle, or kNoHandle when it is not usable: invalid
// on Windows; on POSIX a descriptor 0, 1 or 2 that was closed when the process
// started (start_process then holds it with the null device, so that no file
// opened later takes that number and is mistaken for a standard stream).
Handle standard_handle(StandardStream which);

// The standard stream that a file name stands for on this system, if any:
// on Linux /dev/stdin, /dev/fd/0, /proc/self/fd/0 (and /proc/thread-self/fd/0)
// and their twins for output and error. Opened by name, such a file would be
// a new open of the object, which for a regular file starts at its beginning
// and forgets O_APPEND; its user wants the inherited stream. None on Windows,
// whose names for the standard streams are device names.
std::optional<StandardStream> standard_stream_named(const std::string& name);

// Opens the console itself, used when a standard handle is not usable:
// "CONIN$" or "CONOUT$" on Windows, the controlling terminal on POSIX (which
// fails as "no such device" when the process has none). Never creates
// anything; access and disposition are those of open_file.
OpenResult open_console(StandardStream which, Access access, Disposition disposition);

// Reopens the standard error stream onto the named file in append mode.
bool redirect_standard_error(const std::string& name);

// Writes to standard error; failures are ignored (there is nowhere to report them).
void write_standard_error(std::string_view bytes);

}  // namespace platform
