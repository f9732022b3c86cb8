// Files and descriptors on POSIX. A Handle is a file descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

int descriptor(Handle handle) { return static_cast<int>(handle); }

std::uint32_t last_error() { return static_cast<std::uint32_t>(errno); }

// No other process may write the file while we hold it: an open-file-
// description lock taken without waiting stands in for a share mode.
bool lock_whole_file(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

OpenResult open_file(const std::string& name, Access access, Disposition disposition) {
  int flags = O_CLOEXEC | (access == Access::read_write ? O_RDWR : O_RDONLY);
  if (disposition == Disposition::open_or_create) flags |= O_CREAT;
  int fd;
  do {
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {kNoHandle, last_error()};

  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {kNoHandle, static_cast<std::uint32_t>(EISDIR)};
  }
  if (access == Access::read_write && S_ISREG(info.st_mode) && !lock_whole_file(fd)) {
    const std::uint32_t error = (errno == EACCES || errno == EAGAIN)
                                    ? static_cast<std::uint32_t>(EAGAIN)
                                    : last_error();
    ::close(fd);
    return {kNoHandle, error};
  }
  return {static_cast<Handle>(fd), 0};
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
  if (result.empty()) result = "/";
  if (result.size() >= kLimit) return {};
  return result;
}

HandleType handle_type(Handle handle) {
  struct stat info {};
  if (fstat(descriptor(handle), &info) != 0) return HandleType::unknown;
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) return HandleType::disk;
  if (S_ISCHR(info.st_mode)) return HandleType::character;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return HandleType::pipe;
  return HandleType::unknown;
}

WriteResult write_bytes(Handle handle, const char* bytes, std::size_t size) {
  WriteResult result;
  while (result.written < size) {
    const ssize_t taken = ::write(descriptor(handle), bytes + result.written, size - result.written);
    if (taken < 0) {
      if (errno == EINTR) continue;
      result.error = last_error();
      return result;
    }
    if (taken == 0) {
      result.error = static_cast<std::uint32_t>(EIO);
      return result;
    }
    result.written += static_cast<std::size_t>(taken);
  }
  return result;
}

std::uint32_t truncate_at_position(Handle handle) {
  const off_t position = lseek(descriptor(handle), 0, SEEK_CUR);
  if (position < 0) return last_error();
  while (ftruncate(descriptor(handle), position) != 0) {
    if (errno != EINTR) return last_error();
  }
  return 0;
}

std::uint32_t move_position(Handle handle, std::int64_t offset) {
  if (lseek(descriptor(handle), static_cast<off_t>(offset), SEEK_CUR) < 0) return last_error();
  return 0;
}

bool is_seekable(Handle handle) {
  return handle_type(handle) == HandleType::disk && lseek(descriptor(handle), 0, SEEK_CUR) >= 0;
}

ReadResult read_bytes(Handle handle, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = ::read(descriptor(handle), buffer, capacity);
    if (count > 0) return {ReadResult::Outcome::data, static_cast<std::size_t>(count), 0};
    if (count == 0) return {ReadResult::Outcome::end_of_data, 0, 0};
    if (errno == EINTR) continue;
    return {ReadResult::Outcome::failed, 0, last_error()};
  }
}

std::uint32_t close_handle(Handle handle) {
  // POSIX leaves the descriptor closed even when close reports EINTR.
  if (::close(descriptor(handle)) != 0 && errno != EINTR) return last_error();
  return 0;
}

bool append_to_file(const std::string& name, std::string_view bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool complete = write_bytes(fd, bytes.data(), bytes.size()).error == 0;
  return (::close(fd) == 0) && complete;
}

}  // namespace platform
