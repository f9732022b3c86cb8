// Files and descriptors on POSIX. A Handle is a file descriptor.
// The WebAssembly build uses this file too (cmake/platform.cmake).
#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/internal/name_refusal.h"
#include "platform/posix/open_at_once.h"

namespace platform {

namespace {

// The largest run handed to one write call.
constexpr std::size_t kLargestWrite = 262144;

int descriptor(Handle handle) {
  return static_cast<int>(handle);
}

std::uint32_t last_error() {
  return static_cast<std::uint32_t>(errno);
}

// Stands in for the share mode of systems that have one: no other process can
// open the file for writing through open_file while we keep it. Both kinds of
// Linux lock are taken, since a program that holds the file with one kind
// does not see the other: a POSIX record lock on the open file description
// (what lockf, fcntl and most databases use) and a BSD lock (flock, what
// editors and flock(1) use). Both belong to the open file description, so
// they end with our close (or our death) and conflict with any other open, in
// this process or another. Both are advisory: they stop only programs that
// ask for a lock themselves. Returns 0, or the OS code when another process
// holds a conflicting lock of either kind. A file system that cannot lock at
// all leaves the file unlocked rather than unusable.
std::uint32_t lock_whole_file(int fd, Access access) {
  struct flock lock {};
  lock.l_type = access == Access::read_write ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    // Both mean "held by someone else"; EACCES must not read as access denied.
    if (errno == EAGAIN || errno == EACCES) return static_cast<std::uint32_t>(EAGAIN);
  }
  const int kind = access == Access::read_write ? LOCK_EX : LOCK_SH;
  while (flock(fd, kind | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return static_cast<std::uint32_t>(EAGAIN);
    if (errno != EINTR) break;
  }
  return 0;
}

// Whether the mode bits let nobody write the file. Root may write it all the
// same, but a table its owner made read-only is kept whoever runs the program.
bool nobody_may_write(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The access flags for the object the name reaches now. A FIFO opened for
// reading and writing would hold its own writing end, and its reader would
// never see the end of the data; written that way with no reader, the bytes
// would stay in the pipe and be lost. So an object that is not a regular file
// is opened only in the direction its stream moves bytes.
int access_flags(const std::string& name, Access access, Direction direction, bool& existed) {
  const int regular = access == Access::read_write ? O_RDWR : O_RDONLY;
  struct stat info {};
  existed = ::stat(name.c_str(), &info) == 0;
  if (!existed || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return regular;
  if (direction == Direction::input) return O_RDONLY;
  // The read-only fallback of an output stream never reads: it must not wait
  // for a writer to appear at a FIFO.
  return access == Access::read_write ? O_WRONLY : O_RDONLY | O_NONBLOCK;
}

HandleType type_of(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return HandleType::disk;
  if (S_ISCHR(info.st_mode)) return HandleType::character;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return HandleType::pipe;
  return HandleType::unknown;
}

}  // namespace

OpenResult open_file(const std::string& name, Access access, Disposition disposition,
                     Direction direction) {
  if (const std::uint32_t refused = name_refusal(name); refused != 0) return {kNoHandle, refused};
  // O_NOCTTY: naming a terminal must not make it the controlling terminal.
  bool existed = false;
  int flags = O_CLOEXEC | O_NOCTTY | access_flags(name, access, direction, existed);
  if (disposition == Disposition::open_or_create) flags |= O_CREAT;
  int fd;
  do {
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {kNoHandle, last_error()};

  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const std::uint32_t error = last_error();
    ::close(fd);
    return {kNoHandle, error};
  }
  // A read-only open of a directory succeeds on POSIX; it is no file to write.
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {kNoHandle, static_cast<std::uint32_t>(EISDIR)};
  }
  // A file this open created is ours to write whatever its mode bits say.
  if (S_ISREG(info.st_mode) && access == Access::read_write && existed && nobody_may_write(info)) {
    ::close(fd);
    return {kNoHandle, static_cast<std::uint32_t>(EACCES)};
  }
  if (S_ISREG(info.st_mode)) {
    if (const std::uint32_t held = lock_whole_file(fd, access); held != 0) {
      ::close(fd);
      return {kNoHandle, held};
    }
  }
  return {static_cast<Handle>(fd), 0, type_of(info)};
}

std::string null_device_name() {
  return "/dev/null";
}

std::string absolute_path(const std::string& name) {
  constexpr std::size_t kLimit = 257;
  std::string joined;
  if (name.empty()) return {};
  if (name.front() != '/') {
    std::vector<char> cwd(4096);
    if (getcwd(cwd.data(), cwd.size()) == nullptr) return {};
    joined = cwd.data();
    joined += '/';
  }
  joined += name;

  // Fold "." and ".." textually, as the path would be read, without asking
  // the file system about symbolic links.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += '/' + part;
  // A trailing slash asks for a directory; dropping it would name a file.
  if (result.empty() || name.back() == '/') result += '/';
  if (result.size() >= kLimit) return {};
  return result;
}

HandleType handle_type(Handle handle) {
  struct stat info {};
  if (fstat(descriptor(handle), &info) != 0) return HandleType::unknown;
  return type_of(info);
}

bool appends_at_end(Handle handle) {
  const int flags = fcntl(descriptor(handle), F_GETFL);
  return flags >= 0 && (flags & O_APPEND) != 0;
}

namespace {

// Waits until the descriptor, set not to wait by whoever shares it, takes
// bytes again (or has an error to report at the next write).
void wait_until_writable(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

// What one write did not finish: an interrupted call, a part taken (a pipe, a
// device, a record beyond kLargestWrite), a full pipe set not to wait, a
// refusal. `taken` is what the first call returned; the loop goes on from
// there.
[[gnu::noinline]] WriteResult finish_write(int fd, const char* bytes, std::size_t size,
                                           ssize_t taken) {
  WriteResult result;
  for (;;) {
    if (taken < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_until_writable(fd);
      } else if (errno != EINTR) {
        result.error = last_error();
        return result;
      }
    } else if (taken == 0) {
      result.error = static_cast<std::uint32_t>(EIO);
      return result;
    } else {
      result.written += static_cast<std::size_t>(taken);
    }
    if (result.written >= size) return result;
    const std::size_t run = std::min(size - result.written, kLargestWrite);
    taken = ::write(fd, bytes + result.written, run);
  }
}

}  // namespace

// Hot: beside the rest of a table row's path, so that a row's code spans few
// pages (docs/benchmarks.md).
[[gnu::hot]] WriteResult write_bytes(Handle handle, const char* bytes, std::size_t size) {
  if (size == 0) return {};
  // One record, one call that takes it whole: the case of nearly every write,
  // kept to the call itself since the program makes one per record.
  const ssize_t taken = ::write(descriptor(handle), bytes, std::min(size, kLargestWrite));
  if (taken == static_cast<ssize_t>(size)) [[likely]]
    return {0, size};
  return finish_write(descriptor(handle), bytes, size, taken);
}

std::uint32_t truncate_at_position(Handle handle, std::int64_t known_position) {
  const off_t position = known_position >= 0 ? static_cast<off_t>(known_position)
                                             : lseek(descriptor(handle), 0, SEEK_CUR);
  if (position < 0) return last_error();
  while (ftruncate(descriptor(handle), position) != 0) {
    if (errno != EINTR) return last_error();
  }
  return 0;
}

std::uint32_t take_back_bytes(Handle handle, std::size_t count) {
  // After a write the position is right after the bytes it took, also in
  // append mode, where the position before the write says nothing.
  const int fd = descriptor(handle);
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) return last_error();
  struct stat info {};
  if (fstat(fd, &info) != 0) return last_error();
  const off_t begin = position - static_cast<off_t>(count);
  if (info.st_size != position || begin < 0) return 0;
  while (ftruncate(fd, begin) != 0) {
    if (errno != EINTR) return last_error();
  }
  if (lseek(fd, begin, SEEK_SET) < 0) return last_error();
  return 0;
}

PositionResult file_position(Handle handle) {
  const off_t position = lseek(descriptor(handle), 0, SEEK_CUR);
  if (position < 0) return {0, last_error()};
  return {static_cast<std::int64_t>(position), 0};
}

std::uint32_t set_position(Handle handle, std::int64_t position) {
  if (lseek(descriptor(handle), static_cast<off_t>(position), SEEK_SET) < 0) return last_error();
  return 0;
}

namespace {

// One read, at the position (`offset` negative) or at `offset` without
// moving the position.
ReadResult read_once_or_wait(Handle handle, std::int64_t offset, char* buffer,
                             std::size_t capacity) {
  for (;;) {
    const ssize_t count =
        offset < 0 ? ::read(descriptor(handle), buffer, capacity)
                   : ::pread(descriptor(handle), buffer, capacity, static_cast<off_t>(offset));
    if (count > 0) return {ReadResult::Outcome::data, static_cast<std::size_t>(count), 0};
    if (count == 0) return {ReadResult::Outcome::end_of_data, 0, 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Set not to wait (by whoever shares the descriptor): wait here instead,
      // until there is something to read, the end, or an error to read.
      pollfd ready{descriptor(handle), POLLIN, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    const std::uint32_t error = last_error();
    // A terminal that hangs up fails its pending read with EIO: the read was
    // abandoned because of the hang-up, the console event of this system.
    if (error == EIO && isatty(descriptor(handle))) {
      return {ReadResult::Outcome::aborted, 0, error};
    }
    return {ReadResult::Outcome::failed, 0, error};
  }
}

}  // namespace

ReadResult read_bytes(Handle handle, char* buffer, std::size_t capacity) {
  return read_once_or_wait(handle, -1, buffer, capacity);
}

ReadResult read_bytes_at(Handle handle, std::int64_t offset, char* buffer, std::size_t capacity) {
  return read_once_or_wait(handle, std::max<std::int64_t>(offset, 0), buffer, capacity);
}

std::uint32_t wait_until_read(Handle handle) {
  const int fd = descriptor(handle);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return 0;
  // How long to wait between two looks at the pipe: a reader taking bytes
  // wakes no writer that asks for no space, so the bytes left are counted
  // again at this pace. The reader's leaving ends the wait at once.
  constexpr int kLookMilliseconds = 10;
  for (;;) {
    int unread = 0;
    if (ioctl(fd, FIONREAD, &unread) != 0) return 0;  // cannot be told: nothing to wait for
    if (unread == 0) return 0;
    pollfd gone{fd, 0, 0};
    const int ready = poll(&gone, 1, kLookMilliseconds);
    if (ready > 0 && (gone.revents & POLLERR) != 0) {
      // The last reader has gone: what it took before it left is no loss.
      if (ioctl(fd, FIONREAD, &unread) == 0 && unread == 0) return 0;
      return static_cast<std::uint32_t>(EPIPE);
    }
  }
}

std::uint32_t refuse_same_file(Handle opened, Handle other) {
  struct stat opened_info {};
  struct stat other_info {};
  if (fstat(descriptor(opened), &opened_info) != 0 || fstat(descriptor(other), &other_info) != 0 ||
      !S_ISREG(opened_info.st_mode)) {
    return 0;
  }
  const bool same =
      opened_info.st_dev == other_info.st_dev && opened_info.st_ino == other_info.st_ino;
  return same ? static_cast<std::uint32_t>(EBUSY) : 0;
}

std::uint32_t close_handle(Handle handle) {
  // POSIX leaves the descriptor closed even when close reports EINTR.
  if (::close(descriptor(handle)) != 0 && errno != EINTR) return last_error();
  return 0;
}

int open_without_waiting(const std::string& name, int flags) {
  // A FIFO without a reader would hold the open until one comes, which may be
  // never: without O_NONBLOCK the open fails at once instead (ENXIO). Writes
  // wait again afterwards, as they do on any descriptor.
  const int fd = ::open(name.c_str(), flags | O_NONBLOCK, 0666);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool append_to_file(const std::string& name, std::string_view bytes) {
  const int fd = open_without_waiting(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  const bool complete = write_bytes(fd, bytes.data(), bytes.size()).error == 0;
  return (::close(fd) == 0) && complete;
}

}  // namespace platform
