// Files and handles on Windows. A Handle is a HANDLE.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/win32/console_input.h"
#include "platform/windows_file_names.h"

namespace platform {

namespace {

HANDLE os_handle(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

Handle portable_handle(HANDLE handle) {
  return reinterpret_cast<Handle>(handle);
}

std::uint32_t last_error() {
  return static_cast<std::uint32_t>(GetLastError());
}

// The largest run handed to one WriteFile or ReadFile call; longer runs go in
// successive calls, each continuing where the previous one stopped.
constexpr std::size_t kLargestTransfer = 262144;

bool is_standard_input(HANDLE handle) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  return input != nullptr && input != INVALID_HANDLE_VALUE && input == handle;
}

// Whether the handle is a console's input (not a file or pipe standing in).
bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// The name as CreateFileA hands it on: read in the ANSI code page. Nothing
// when the bytes are no text there.
std::optional<std::u16string> name_as_the_system_reads_it(const std::string& name) {
  if (name.empty()) return std::u16string();
  const int length = static_cast<int>(name.size());
  const int count =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
  if (count <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(), count) !=
      count) {
    return std::nullopt;
  }
  return std::u16string(wide.begin(), wide.end());
}

// What Windows would do with the name other than open the file it names, as
// the error the system gives for a name it refuses (43) or a missing folder
// (29); 0 when it would open that file.
DWORD windows_name_refusal(const std::string& name) {
  const std::optional<std::u16string> read = name_as_the_system_reads_it(name);
  if (!read) {
    return windows_name_fault(name) == WindowsNameFault::none ? 0 : ERROR_INVALID_NAME;
  }
  if (windows_name_fault(*read) != WindowsNameFault::none) return ERROR_INVALID_NAME;
  // A folder that a ".." folds away must exist all the same, as on POSIX;
  // Windows would not look for it.
  for (const std::size_t length : folders_left_by_parent_steps(*read)) {
    const std::wstring folder(read->begin(), read->begin() + static_cast<std::ptrdiff_t>(length));
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return ERROR_PATH_NOT_FOUND;
    }
  }
  return 0;
}

}  // namespace

OpenResult open_file(const std::string& name, Access access, Disposition disposition,
                     Direction /*direction*/) {
  const DWORD wanted = access == Access::read_write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const DWORD how = disposition == Disposition::open_or_create ? OPEN_ALWAYS : OPEN_EXISTING;
  // Refused as the file system would refuse the name: nothing is touched.
  if (const DWORD refusal = windows_name_refusal(name); refusal != 0) return {kNoHandle, refusal};
  // Others may read the file while it is open, but neither write nor delete it.
  const HANDLE handle = CreateFileA(name.c_str(), wanted, FILE_SHARE_READ, nullptr, how,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {kNoHandle, last_error()};
  return {portable_handle(handle), 0};
}

std::string null_device_name() {
  return "NUL";
}

std::string absolute_path(const std::string& name) {
  constexpr DWORD kBufferSize = 257;
  if (name.empty()) return {};
  char buffer[kBufferSize];
  const DWORD length = GetFullPathNameA(name.c_str(), kBufferSize, buffer, nullptr);
  // A result that does not fit comes back as the size it would need.
  if (length == 0 || length >= kBufferSize) return {};
  return std::string(buffer, length);
}

namespace {

// The access granted to a handle, from the object manager: NtQueryObject of
// ntdll, which every process has loaded (so nothing is looked up on disk).
// Nothing when it cannot be told.
std::optional<ACCESS_MASK> granted_access(HANDLE handle) {
  struct BasicInformation {  // PUBLIC_OBJECT_BASIC_INFORMATION
    ULONG attributes;
    ACCESS_MASK granted_access;
    ULONG handle_count;
    ULONG pointer_count;
    ULONG reserved[10];
  };
  using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr) return std::nullopt;
  const auto query = reinterpret_cast<QueryObject>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryObject")));
  if (query == nullptr) return std::nullopt;
  BasicInformation information{};
  constexpr int kObjectBasicInformation = 0;
  if (query(handle, kObjectBasicInformation, &information, sizeof information, nullptr) < 0) {
    return std::nullopt;
  }
  return information.granted_access;
}

}  // namespace

bool appends_at_end(Handle handle) {
  // Appending without writing: the system puts every write at the end. A
  // handle that may also write (cmd's ">>" opens one and moves to the end)
  // shows nothing of how it is used.
  const std::optional<ACCESS_MASK> access = granted_access(os_handle(handle));
  return access && (*access & FILE_APPEND_DATA) != 0 && (*access & FILE_WRITE_DATA) == 0;
}

HandleType handle_type(Handle handle) {
  switch (GetFileType(os_handle(handle))) {
    case FILE_TYPE_DISK:
      return HandleType::disk;
    case FILE_TYPE_CHAR:
      return HandleType::character;
    case FILE_TYPE_PIPE:
      return HandleType::pipe;
    default:
      return HandleType::unknown;
  }
}

WriteResult write_bytes(Handle handle, const char* bytes, std::size_t size) {
  WriteResult result;
  while (result.written < size) {
    const DWORD wanted = static_cast<DWORD>(std::min(size - result.written, kLargestTransfer));
    DWORD taken = 0;
    if (!WriteFile(os_handle(handle), bytes + result.written, wanted, &taken, nullptr)) {
      result.error = last_error();
      return result;
    }
    if (taken == 0) {
      result.error = ERROR_WRITE_FAULT;
      return result;
    }
    result.written += taken;
  }
  return result;
}

std::uint32_t truncate_at_position(Handle handle, std::int64_t /*known_position*/) {
  // SetEndOfFile cuts at the current position without asking for it.
  if (!SetEndOfFile(os_handle(handle))) return last_error();
  return 0;
}

std::uint32_t take_back_bytes(Handle handle, std::size_t count) {
  // After a write the position is right after the bytes it took.
  const HANDLE file = os_handle(handle);
  LARGE_INTEGER none{};
  LARGE_INTEGER position{};
  LARGE_INTEGER size{};
  if (!SetFilePointerEx(file, none, &position, FILE_CURRENT)) return last_error();
  if (!GetFileSizeEx(file, &size)) return last_error();
  LARGE_INTEGER begin{};
  begin.QuadPart = position.QuadPart - static_cast<LONGLONG>(count);
  if (size.QuadPart != position.QuadPart || begin.QuadPart < 0) return 0;
  if (!SetFilePointerEx(file, begin, nullptr, FILE_BEGIN)) return last_error();
  if (!SetEndOfFile(file)) return last_error();
  return 0;
}

PositionResult file_position(Handle handle) {
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(os_handle(handle), LARGE_INTEGER{}, &position, FILE_CURRENT)) {
    return {0, last_error()};
  }
  return {position.QuadPart, 0};
}

std::uint32_t set_position(Handle handle, std::int64_t position) {
  LARGE_INTEGER distance{};
  distance.QuadPart = position;
  if (!SetFilePointerEx(os_handle(handle), distance, nullptr, FILE_BEGIN)) return last_error();
  return 0;
}

ReadResult read_bytes(Handle handle, char* buffer, std::size_t capacity) {
  // What a console delivers is typed in its own code page (console_input.cpp).
  if (capacity == 0 || !is_console(os_handle(handle))) {
    return read_raw_bytes(handle, buffer, capacity);
  }
  return read_console_input(handle, buffer, capacity);
}

namespace {

// What a ReadFile call that returned `done` and `count` delivered.
ReadResult read_outcome(HANDLE handle, BOOL done, DWORD count) {
  if (done) {
    if (count == 0) return {ReadResult::Outcome::end_of_data, 0, 0};
    return {ReadResult::Outcome::data, count, 0};
  }
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_HANDLE_EOF:
      return {ReadResult::Outcome::end_of_data, 0, 0};
    case ERROR_BROKEN_PIPE:
      // The writer of the pipe feeding standard input has gone: end of data.
      if (is_standard_input(handle)) return {ReadResult::Outcome::end_of_data, 0, 0};
      break;
    case ERROR_OPERATION_ABORTED:
      // What a console control event does to a pending console read.
      return {ReadResult::Outcome::aborted, 0, error};
    default:
      break;
  }
  return {ReadResult::Outcome::failed, 0, error};
}

// A second handle of the file behind `shared`, with a file position of its
// own, made at the first positioned read of that handle and kept for the
// process (the run reads one such file). INVALID_HANDLE_VALUE when the share
// mode of the file's other opens allows no such handle.
HANDLE private_reader_of(HANDLE shared) {
  static HANDLE reader_for = nullptr;
  static HANDLE reader = INVALID_HANDLE_VALUE;
  if (reader_for != shared) {
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    reader_for = shared;
    reader =
        ReOpenFile(shared, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  }
  return reader;
}

}  // namespace

ReadResult read_bytes_at(Handle handle, std::int64_t offset, char* buffer, std::size_t capacity) {
  const DWORD wanted = static_cast<DWORD>(std::min(capacity, kLargestTransfer));
  // On a handle opened for synchronous use, a read at an offset still moves
  // the handle's position to the end of what it read.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD count = 0;
  const HANDLE shared = os_handle(handle);
  if (const HANDLE reader = private_reader_of(shared); reader != INVALID_HANDLE_VALUE) {
    const BOOL done = ReadFile(reader, buffer, wanted, &count, &at);
    return read_outcome(reader, done, count);
  }
  LARGE_INTEGER before{};
  const bool known = SetFilePointerEx(shared, LARGE_INTEGER{}, &before, FILE_CURRENT) != 0;
  const BOOL done = ReadFile(shared, buffer, wanted, &count, &at);
  const DWORD error = GetLastError();
  if (known) SetFilePointerEx(shared, before, nullptr, FILE_BEGIN);
  SetLastError(error);
  return read_outcome(shared, done, count);
}

ReadResult read_raw_bytes(Handle handle, char* buffer, std::size_t capacity) {
  const DWORD wanted = static_cast<DWORD>(std::min(capacity, kLargestTransfer));
  DWORD count = 0;
  const BOOL done = ReadFile(os_handle(handle), buffer, wanted, &count, nullptr);
  return read_outcome(os_handle(handle), done, count);
}

std::uint32_t close_handle(Handle handle) {
  if (!CloseHandle(os_handle(handle))) return last_error();
  return 0;
}

bool append_to_file(const std::string& name, std::string_view bytes) {
  // Append-only access puts every write at the end, also against other
  // processes appending to the same log.
  const HANDLE handle =
      CreateFileA(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool complete = write_bytes(portable_handle(handle), bytes.data(), bytes.size()).error == 0;
  return CloseHandle(handle) && complete;
}

// Nothing to wait for: the run asks it of the result file alone, whose name
// begins with the program's own words and so never reaches a pipe (Windows
// keeps those under \\.\pipe\ only).
std::uint32_t wait_until_read(Handle /*handle*/) {
  return 0;
}

// The share mode already refuses it: a redirection of standard output holds
// the file open for writing, and open_file lets no other writer share it, so
// the open fails with ERROR_SHARING_VIOLATION before this is asked.
std::uint32_t refuse_same_file(Handle /*opened*/, Handle /*other*/) {
  return 0;
}

}  // namespace platform
