// The one place where POSIX error numbers become the program's error kinds,
// by the conditions the Windows codes of the open-failure table stand for.
// The WebAssembly build uses this file too (cmake/platform.cmake).
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace platform {

ErrorKind classify_error(std::uint32_t os_code) {
  switch (static_cast<int>(os_code)) {
    case ENOENT:   // file or a directory on the way missing
    case ENOTDIR:  // a component on the way is a file
      return ErrorKind::not_found;
    case EACCES:  // permission bits
    case EPERM:   // immutable or append-only file, sealed or protected
    case EROFS:   // read-only file system: the write-protected case
    case EISDIR:  // a directory of that name
      return ErrorKind::access_denied;
    case ENXIO:   // device file without device, terminal of a process without one
    case ENODEV:  // no driver behind the device file
      return ErrorKind::no_device;
    case ENAMETOOLONG:
    case EINVAL:  // characters the file system refuses (for instance on FAT)
    case EILSEQ:  // an encoding the file system refuses
      return ErrorKind::bad_name;
    case EMFILE:
    case ENFILE:
      return ErrorKind::too_many_files;
    case EAGAIN:   // the whole-file lock is held by another process
    case ETXTBSY:  // a program being run cannot be opened for writing
    case EBUSY:    // the file is the one standard output already writes
      return ErrorKind::sharing;
    default:
      return ErrorKind::other;
  }
}

namespace {

// strerror_r comes in two shapes: the GNU one returns the text (maybe a static
// one instead of the buffer), the XSI one fills the buffer and returns 0.
[[maybe_unused]] const char* text_of(const char* result, const char* /*buffer*/) {
  return result;
}
[[maybe_unused]] const char* text_of(int result, const char* buffer) {
  return result == 0 ? buffer : nullptr;
}

}  // namespace

std::size_t error_text(std::uint32_t os_code, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  out[0] = '\0';
  const char* text = text_of(strerror_r(static_cast<int>(os_code), out, capacity), out);
  if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) return 0;
  const std::size_t length = std::strlen(text);
  if (text == out) return length;
  // A text of the library's own, not copied into `out`.
  if (length >= capacity) return 0;
  std::memcpy(out, text, length);
  return length;
}

}  // namespace platform
