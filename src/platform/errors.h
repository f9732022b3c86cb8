// The OS's error codes, as the program tells them apart and shows them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The few kinds of open failure the program tells apart. Every OS code maps
// onto exactly one of them; unknown codes are `other`.
enum class ErrorKind {
  not_found,       // file or path not found, not a directory
  access_denied,   // access denied, write-protected, read-only file system, is a directory
  no_device,       // no such drive or device
  bad_name,        // invalid or too long name
  too_many_files,  // per-process or system file table full
  sharing,         // another process holds the file (lock or share mode)
  other,
};

ErrorKind classify_error(std::uint32_t os_code);

// The OS's own message text for a code, without a trailing line end, in `out`;
// returns its length, 0 when the OS has no text for it or the text does not
// fit. Allocates nothing, so that a failure report can ask for it.
std::size_t error_text(std::uint32_t os_code, char* out, std::size_t capacity);

}  // namespace platform
