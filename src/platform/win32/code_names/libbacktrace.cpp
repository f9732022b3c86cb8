// Names from libbacktrace, which reads the DWARF debug information that the
// mingw-w64 build writes into the executable: the program's own routines are
// named wherever it runs, whether or not a dbghelp that reads DWARF is there.
//
// libbacktrace opens the executable and reads its debug information at the
// first description, that is on failure, and allocates as it goes. Its
// allocations come from a heap of its own, made at start-up (the build renames
// libbacktrace's calls of malloc, realloc and free to the examdraw_backtrace_
// functions below), so that a fault report never waits for the C library's
// heap, which the interrupted code may hold.
// The header takes the C library's <stdint.h> only where it is told the
// library has one (its build generates a substitute otherwise).
#define HAVE_STDINT_H 1
#include <backtrace.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/internal/libbacktrace_description.h"
#include "platform/stack.h"
#include "platform/win32/code_names.h"

namespace {

HANDLE names_heap = nullptr;

}  // namespace

extern "C" void* examdraw_backtrace_malloc(std::size_t size) {
  return names_heap == nullptr ? nullptr : HeapAlloc(names_heap, 0, size == 0 ? 1 : size);
}

extern "C" void examdraw_backtrace_free(void* block) {
  if (block != nullptr && names_heap != nullptr) HeapFree(names_heap, 0, block);
}

extern "C" void* examdraw_backtrace_realloc(void* block, std::size_t size) {
  if (block == nullptr) return examdraw_backtrace_malloc(size);
  if (names_heap == nullptr) return nullptr;
  return HeapReAlloc(names_heap, 0, block, size == 0 ? 1 : size);
}

namespace platform {

namespace {

// Kept for the life of the process once made: libbacktrace holds on to the
// executable's name.
char executable_path[MAX_PATH * 4];
backtrace_state* state = nullptr;
bool state_attempted = false;
// Where the executable was linked to lie. libbacktrace takes the addresses of
// the debug information as linked; the loader may have put the executable
// elsewhere (address space layout randomization).
std::uintptr_t linked_base = 0;

void ignore_error(void*, const char*, int) {}

std::uint64_t little_endian(const unsigned char* bytes, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i > 0; --i) value = (value << 8) | bytes[i - 1];
  return value;
}

// The image base that the executable's own headers ask for, read from the
// file: once the loader has moved the image, the headers in memory may give
// the new base instead.
bool read_linked_base(const char* path, std::uintptr_t& base) {
  const HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  static unsigned char header[4096];
  DWORD size = 0;
  const bool read = ReadFile(file, header, sizeof header, &size, nullptr) != 0;
  CloseHandle(file);
  constexpr std::size_t kNewHeaderOffset = 0x3C;
  if (!read || size < kNewHeaderOffset + 4 || header[0] != 'M' || header[1] != 'Z') return false;
  const std::size_t signature = little_endian(header + kNewHeaderOffset, 4);
  // The signature "PE\0\0", the file header (20 bytes), then the optional
  // header: its magic number, and the image base at offset 28 (PE32, 4 bytes)
  // or 24 (PE32+, 8 bytes).
  const std::size_t optional = signature + 24;
  if (optional + 32 > size || std::memcmp(header + signature, "PE\0\0", 4) != 0) return false;
  const std::uint64_t magic = little_endian(header + optional, 2);
  if (magic == 0x10B) {
    base = static_cast<std::uintptr_t>(little_endian(header + optional + 28, 4));
  } else if (magic == 0x20B) {
    base = static_cast<std::uintptr_t>(little_endian(header + optional + 24, 8));
  } else {
    return false;
  }
  return true;
}

// The state, made at the first description.
backtrace_state* names_state() {
  if (state_attempted) return state;
  state_attempted = true;
  const DWORD length = GetModuleFileNameA(nullptr, executable_path, sizeof executable_path);
  if (length == 0 || length >= sizeof executable_path) return nullptr;
  if (!read_linked_base(executable_path, linked_base)) return nullptr;
  state = backtrace_create_state(executable_path, 1, ignore_error, nullptr);
  return state;
}

// The address as linked, for an address inside the executable; libbacktrace
// reads the debug information of the executable alone.
bool linked_address(std::uintptr_t pc, std::uintptr_t& linked) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(pc), &module) ||
      module != GetModuleHandleA(nullptr)) {
    return false;
  }
  linked = pc - reinterpret_cast<std::uintptr_t>(module) + linked_base;
  return true;
}

}  // namespace

void prepare_code_names() {
  if (names_heap == nullptr) names_heap = HeapCreate(0, 0, 0);
}

bool name_code_address(std::uintptr_t pc, std::string_view source_root, CodeLocation& location) {
  backtrace_state* names = names_state();
  std::uintptr_t linked = 0;
  if (names == nullptr || !linked_address(pc, linked)) return false;
  CodeDescription description{source_root, &location};
  backtrace_pcinfo(names, linked, describe_code_location, ignore_error, &description);
  return description.found;
}

}  // namespace platform
