// Names from dbghelp, for a build without libbacktrace. dbghelp is loaded at
// run time so that the program does not depend on it being present.
//
// The executable carries DWARF debug information (mingw-w64). The dbghelp of
// Windows reads only PDB files, so there the routines stay unknown; wine's
// dbghelp reads DWARF as well.
#include <cxxabi.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/interruption.h"
#include "platform/stack.h"
#include "platform/win32/code_names.h"

namespace platform {

namespace {

// The dbghelp entry points, declared here so that no import library and no
// header of dbghelp is needed.
struct SymbolInfo {
  ULONG SizeOfStruct;
  ULONG TypeIndex;
  ULONG64 Reserved[2];
  ULONG Index;
  ULONG Size;
  ULONG64 ModBase;
  ULONG Flags;
  ULONG64 Value;
  ULONG64 Address;
  ULONG Register;
  ULONG Scope;
  ULONG Tag;
  ULONG NameLen;
  ULONG MaxNameLen;
  CHAR Name[1];
};

struct LineInfo {
  DWORD SizeOfStruct;
  PVOID Key;
  DWORD LineNumber;
  PCHAR FileName;
  DWORD64 Address;
};

using SymSetOptionsFunction = DWORD(WINAPI*)(DWORD);
using SymInitializeFunction = BOOL(WINAPI*)(HANDLE, PCSTR, BOOL);
using SymFromAddrFunction = BOOL(WINAPI*)(HANDLE, DWORD64, PDWORD64, SymbolInfo*);
using SymGetLineFromAddr64Function = BOOL(WINAPI*)(HANDLE, DWORD64, PDWORD, LineInfo*);

constexpr DWORD kSymUndecorateNames = 0x00000002;
constexpr DWORD kSymDeferredLoads = 0x00000004;
constexpr DWORD kSymLoadLines = 0x00000010;
constexpr DWORD kSymFailCriticalErrors = 0x00000200;
constexpr DWORD kSymNoPrompts = 0x00080000;

struct Dbghelp {
  bool attempted = false;
  bool loaded = false;
  bool initialized = false;
  SymSetOptionsFunction set_options = nullptr;
  SymInitializeFunction initialize = nullptr;
  SymFromAddrFunction from_address = nullptr;
  SymGetLineFromAddr64Function line_from_address = nullptr;
};

Dbghelp dbghelp;

template <typename Function>
Function entry(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// dbghelp is no system library that Windows always takes from its own folder:
// a plain load would take a dbghelp.dll planted beside the executable (or in
// the current folder) and run its code. Only the system folder is searched
// (Windows 8, or 7 and Vista with update KB2533623; elsewhere the load fails
// and the routines stay unknown, as they do on Windows anyway, its dbghelp
// reading no DWARF).
constexpr DWORD kSearchSystemFolderOnly = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

void load_dbghelp() {
  const HMODULE module = LoadLibraryExA("dbghelp.dll", nullptr, kSearchSystemFolderOnly);
  if (module == nullptr) return;
  dbghelp.set_options = entry<SymSetOptionsFunction>(module, "SymSetOptions");
  dbghelp.initialize = entry<SymInitializeFunction>(module, "SymInitialize");
  dbghelp.from_address = entry<SymFromAddrFunction>(module, "SymFromAddr");
  dbghelp.line_from_address = entry<SymGetLineFromAddr64Function>(module, "SymGetLineFromAddr64");
  dbghelp.loaded = dbghelp.set_options != nullptr && dbghelp.initialize != nullptr &&
                   dbghelp.from_address != nullptr && dbghelp.line_from_address != nullptr;
}

// Loads dbghelp and reads the debug information at the first description
// only, that is, on failure.
bool symbols_ready() {
  if (!dbghelp.attempted) {
    dbghelp.attempted = true;
    load_dbghelp();
  }
  if (!dbghelp.loaded) return false;
  if (!dbghelp.initialized) {
    dbghelp.set_options(kSymUndecorateNames | kSymDeferredLoads | kSymLoadLines |
                        kSymFailCriticalErrors | kSymNoPrompts);
    if (!dbghelp.initialize(GetCurrentProcess(), nullptr, TRUE)) return false;
    dbghelp.initialized = true;
  }
  return true;
}

// wine's dbghelp shows the source paths that the cross build recorded as DOS
// names of its own making (Z:\...); its kernel32 turns them back into the
// recorded ones. Elsewhere the name stays as dbghelp gives it.
using UnixFileNameFunction = char*(CDECL*)(LPCWSTR);

const char* recorded_source_path(const char* shown) {
  static const auto unix_file_name = [] {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr) return static_cast<UnixFileNameFunction>(nullptr);
    return entry<UnixFileNameFunction>(kernel, "wine_get_unix_file_name");
  }();
  if (unix_file_name == nullptr || shown == nullptr) return shown;
  static WCHAR wide[MAX_PATH * 4];
  static char recorded[MAX_PATH * 4];
  if (MultiByteToWideChar(CP_ACP, 0, shown, -1, wide, MAX_PATH * 4) == 0) return shown;
  char* converted = unix_file_name(wide);
  if (converted == nullptr) return shown;
  const std::size_t length = std::min(std::strlen(converted), sizeof recorded - 1);
  std::memcpy(recorded, converted, length);
  recorded[length] = '\0';
  HeapFree(GetProcessHeap(), 0, converted);
  return recorded;
}

// dbghelp knows one routine per address, the physical frame's.
bool describe_with_dbghelp(std::uintptr_t pc, std::string_view source_root,
                           CodeLocation& location) {
  if (!symbols_ready()) return false;
  const HANDLE process = GetCurrentProcess();

  LineInfo line{};
  line.SizeOfStruct = sizeof line;
  DWORD line_offset = 0;
  if (dbghelp.line_from_address(process, pc, &line_offset, &line) == 0) return false;
  const char* source = recorded_source_path(line.FileName);
  if (source == nullptr || !std::string_view(source).starts_with(source_root)) return false;

  constexpr std::size_t kLongestName = 1024;
  alignas(SymbolInfo) char storage[sizeof(SymbolInfo) + kLongestName];
  auto* symbol = reinterpret_cast<SymbolInfo*>(storage);
  std::memset(storage, 0, sizeof storage);
  symbol->SizeOfStruct = sizeof(SymbolInfo);
  symbol->MaxNameLen = kLongestName;
  DWORD64 symbol_offset = 0;
  if (dbghelp.from_address(process, pc, &symbol_offset, symbol) != 0) {
    char* demangled = nullptr;
    int status = -1;
    // A linkage name, should dbghelp give one, is the compiler's mangled one;
    // demangling allocates, which a fault report must not.
    if (std::strncmp(symbol->Name, "_Z", 2) == 0 && !run_interrupted()) {
      demangled = abi::__cxa_demangle(symbol->Name, nullptr, nullptr, &status);
    }
    location.set_routine(status == 0 ? demangled : symbol->Name);
    std::free(demangled);
  }
  location.set_source(source);
  location.line = line.LineNumber;
  return true;
}

}  // namespace

// Nothing to prepare: dbghelp is loaded at the first description, on failure
// (in the exception route, on a thread of its own with a fresh stack).
void prepare_code_names() {}

bool name_code_address(std::uintptr_t pc, std::string_view source_root, CodeLocation& location) {
  return describe_with_dbghelp(pc, source_root, location);
}

}  // namespace platform
