// Standard handles and the console on Windows.
#include "platform/console.h"

#include <windows.h>

#include "platform/files.h"

namespace platform {

namespace {

DWORD standard_handle_id(StandardStream which) {
  switch (which) {
    case StandardStream::input:
      return STD_INPUT_HANDLE;
    case StandardStream::output:
      return STD_OUTPUT_HANDLE;
    case StandardStream::error:
      break;
  }
  return STD_ERROR_HANDLE;
}

bool usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  // A handle value left over from a closed standard handle names nothing.
  SetLastError(NO_ERROR);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

}  // namespace

Handle standard_handle(StandardStream which) {
  const HANDLE handle = GetStdHandle(standard_handle_id(which));
  if (!usable(handle)) return kNoHandle;
  return reinterpret_cast<Handle>(handle);
}

// Windows names its standard streams by device names (CON, CONIN$, CONOUT$),
// which the stream layer knows: no file name stands for one.
std::optional<StandardStream> standard_stream_named(const std::string& /*name*/) {
  return std::nullopt;
}

OpenResult open_console(StandardStream which, Access access, Disposition disposition) {
  // The console's device names: opening them never creates a file.
  return open_file(which == StandardStream::input ? "CONIN$" : "CONOUT$", access, disposition,
                   which == StandardStream::input ? Direction::input : Direction::output);
}

bool redirect_standard_error(const std::string& name) {
  const HANDLE handle =
      CreateFileA(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // The handle stays open for the rest of the process as its error stream.
  if (!SetStdHandle(STD_ERROR_HANDLE, handle)) {
    CloseHandle(handle);
    return false;
  }
  return true;
}

void write_standard_error(std::string_view bytes) {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  write_bytes(reinterpret_cast<Handle>(handle), bytes.data(), bytes.size());
}

}  // namespace platform
