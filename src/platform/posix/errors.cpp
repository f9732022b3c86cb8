// The one place where POSIX error numbers become the program's error kinds.
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace platform {

ErrorKind classify_error(std::uint32_t os_code) {
  switch (static_cast<int>(os_code)) {
    case ENOENT:
    case ENOTDIR:
      return ErrorKind::not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ErrorKind::access_denied;
    case ENXIO:
    case ENODEV:
      return ErrorKind::no_device;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return ErrorKind::bad_name;
    case EMFILE:
    case ENFILE:
      return ErrorKind::too_many_files;
    case EAGAIN:
    case ETXTBSY:
      return ErrorKind::sharing;
    default:
      return ErrorKind::other;
  }
}

std::string error_text(std::uint32_t os_code) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(static_cast<int>(os_code), buffer, sizeof buffer);
  if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) return {};
  return text;
}

}  // namespace platform
