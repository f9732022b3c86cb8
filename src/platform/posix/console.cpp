// Standard streams and the controlling terminal on POSIX.
// The WebAssembly build uses this file too (cmake/platform.cmake).
//
// A descriptor 0, 1 or 2 that is closed when the process starts is not a
// standard stream, and must not become one by accident: open() hands out the
// lowest free number, so the result file or the terminal would otherwise land
// on it and be written as if it were standard output, or receive the
// diagnostics meant for standard error. start_process therefore fills each
// closed one with the null device and remembers it as unusable.
#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "platform/files.h"
#include "platform/posix/open_at_once.h"
#include "platform/posix/process_start.h"

namespace platform {

namespace {

std::array<bool, 3> usable_at_start{true, true, true};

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

bool is_open(int fd) {
  return fcntl(fd, F_GETFD) >= 0 || errno != EBADF;
}

// Which of 0, 1 and 2 are open, asked in one call: poll marks a closed
// descriptor POLLNVAL and waits for nothing with no events and no time. Where
// poll refuses (a limit of fewer than three descriptors), each is asked on its
// own.
std::array<bool, 3> standard_descriptors_open() {
  std::array<pollfd, 3> asked{{{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}}};
  std::array<bool, 3> open{};
  if (poll(asked.data(), asked.size(), 0) >= 0) {
    for (std::size_t i = 0; i < asked.size(); ++i) open[i] = (asked[i].revents & POLLNVAL) == 0;
    return open;
  }
  for (std::size_t i = 0; i < asked.size(); ++i) open[i] = is_open(asked[i].fd);
  return open;
}

}  // namespace

void claim_standard_descriptors() {
  const std::array<bool, 3> open_at_start = standard_descriptors_open();
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (open_at_start[static_cast<std::size_t>(fd)]) continue;
    usable_at_start[static_cast<std::size_t>(fd)] = false;
    // The lowest free number is this one, since the lower ones are open now.
    const int placeholder = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (placeholder >= 0 && placeholder != fd) {
      dup2(placeholder, fd);
      ::close(placeholder);
    }
  }
}

Handle standard_handle(StandardStream which) {
  // What start_process found; the program itself never closes 0, 1 or 2.
  const int fd = standard_descriptor(which);
  if (!usable_at_start[static_cast<std::size_t>(fd)]) return kNoHandle;
  return static_cast<Handle>(fd);
}

std::optional<StandardStream> standard_stream_named(const std::string& name) {
  struct NamedStream {
    std::string_view name;
    StandardStream stream;
  };
  static constexpr NamedStream kNames[] = {
      {"/dev/stdin", StandardStream::input},
      {"/dev/stdout", StandardStream::output},
      {"/dev/stderr", StandardStream::error},
      {"/dev/fd/0", StandardStream::input},
      {"/dev/fd/1", StandardStream::output},
      {"/dev/fd/2", StandardStream::error},
      {"/proc/self/fd/0", StandardStream::input},
      {"/proc/self/fd/1", StandardStream::output},
      {"/proc/self/fd/2", StandardStream::error},
      {"/proc/thread-self/fd/0", StandardStream::input},
      {"/proc/thread-self/fd/1", StandardStream::output},
      {"/proc/thread-self/fd/2", StandardStream::error},
  };
  // Folded as the path reads ("/dev//stdin", "../dev/stdin" from /tmp), not
  // by following links: /dev/stdin is itself a link into /proc.
  const std::string absolute = absolute_path(name);
  for (const NamedStream& entry : kNames) {
    if (absolute == entry.name) return entry.stream;
  }
  return std::nullopt;
}

OpenResult open_console(StandardStream /*which*/, Access access, Disposition /*disposition*/) {
  // The terminal exists or the process has none: nothing is ever created.
  const int flags = O_CLOEXEC | O_NOCTTY | (access == Access::read_write ? O_RDWR : O_RDONLY);
  int fd;
  do {
    fd = ::open("/dev/tty", flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {kNoHandle, static_cast<std::uint32_t>(errno)};
  return {static_cast<Handle>(fd), 0};
}

bool redirect_standard_error(const std::string& name) {
  const int fd = open_without_waiting(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  const bool moved = dup2(fd, STDERR_FILENO) >= 0;
  ::close(fd);
  return moved;
}

void write_standard_error(std::string_view bytes) {
  write_bytes(STDERR_FILENO, bytes.data(), bytes.size());
}

}  // namespace platform
