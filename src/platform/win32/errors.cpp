// The one place where Windows error codes become the program's error kinds.
#include "platform/errors.h"

#include <windows.h>

namespace platform {

namespace {

struct ErrorRow {
  DWORD code;
  ErrorKind kind;
};

constexpr ErrorRow kErrorTable[] = {
    {ERROR_FILE_NOT_FOUND, ErrorKind::not_found},
    {ERROR_PATH_NOT_FOUND, ErrorKind::not_found},
    {ERROR_ACCESS_DENIED, ErrorKind::access_denied},
    {ERROR_WRITE_PROTECT, ErrorKind::access_denied},
    {ERROR_INVALID_DRIVE, ErrorKind::no_device},
    {ERROR_BAD_UNIT, ErrorKind::no_device},
    {ERROR_INVALID_NAME, ErrorKind::bad_name},
    {ERROR_BAD_PATHNAME, ErrorKind::bad_name},
    {ERROR_FILENAME_EXCED_RANGE, ErrorKind::bad_name},
    {ERROR_TOO_MANY_OPEN_FILES, ErrorKind::too_many_files},
    {ERROR_SHARING_VIOLATION, ErrorKind::sharing},
};

}  // namespace

ErrorKind classify_error(std::uint32_t os_code) {
  for (const ErrorRow& row : kErrorTable) {
    if (row.code == os_code) return row.kind;
  }
  return ErrorKind::other;
}

std::size_t error_text(std::uint32_t os_code, char* out, std::size_t capacity) {
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                os_code, 0, out, static_cast<DWORD>(capacity), nullptr);
  // FormatMessageA ends every system text with the line end it adds itself.
  while (length > 0 && (out[length - 1] == '\n' || out[length - 1] == '\r')) --length;
  return length;
}

}  // namespace platform
