// Standard streams and the controlling terminal on POSIX.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform {

namespace {

int standard_descriptor(StandardStream which) {
  switch (which) {
    case StandardStream::input:
      return STDIN_FILENO;
    case StandardStream::output:
      return STDOUT_FILENO;
    case StandardStream::error:
      break;
  }
  return STDERR_FILENO;
}

}  // namespace

Handle standard_handle(StandardStream which) {
  const int fd = standard_descriptor(which);
  if (fcntl(fd, F_GETFD) < 0) return kNoHandle;
  return static_cast<Handle>(fd);
}

bool is_standard_handle(Handle handle) {
  return handle == STDIN_FILENO || handle == STDOUT_FILENO || handle == STDERR_FILENO;
}

OpenResult open_console(StandardStream which) {
  const int flags = O_CLOEXEC | (which == StandardStream::input ? O_RDONLY : O_WRONLY);
  const int fd = ::open("/dev/tty", flags);
  if (fd < 0) return {kNoHandle, static_cast<std::uint32_t>(errno)};
  return {static_cast<Handle>(fd), 0};
}

bool redirect_standard_error(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool moved = dup2(fd, STDERR_FILENO) >= 0;
  ::close(fd);
  return moved;
}

void write_standard_error(std::string_view bytes) {
  write_bytes(STDERR_FILENO, bytes.data(), bytes.size());
}

}  // namespace platform
