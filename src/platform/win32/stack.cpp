// The stack walk on Windows: frames from the unwind tables (x64) or the frame
// pointer chain (x86), routine names and lines from dbghelp, which is loaded
// at run time so that the program does not depend on it being present.
//
// The executable carries DWARF debug information (mingw-w64). The dbghelp of
// Windows reads only PDB files, so there the routines stay unknown; wine's
// dbghelp reads DWARF as well.
#include <cxxabi.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32/stack_walk.h"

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
// dbghelp serves one thread at a time; a second describing thread is told
// nothing rather than made to wait.
std::atomic_flag describing = ATOMIC_FLAG_INIT;

template <typename Function>
Function entry(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void load_dbghelp() {
  const HMODULE module = LoadLibraryA("dbghelp.dll");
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

// Whether `size` bytes at `address` can be read: the walk follows values it
// found on the stack, which a damaged stack may have turned into anything.
bool readable(std::uintptr_t address, std::size_t size) {
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &region, sizeof region) == 0) return false;
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  const auto end = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
  return region.State == MEM_COMMIT && (region.Protect & kReadable) != 0 &&
         (region.Protect & PAGE_GUARD) == 0 && address + size <= end;
}

bool in_module(std::uintptr_t address) {
  HMODULE module = nullptr;
  return GetModuleHandleExA(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
             reinterpret_cast<LPCSTR>(address), &module) != 0;
}

// A caller's frame is known by its return address; one byte back lies inside
// the call, which is the instruction to name. The walk ends at an address that
// lies in no module: past the thread's first routine the OS leaves no frame
// worth following, and what the walk reads there is noise.
bool add_caller(StackFrames& frames, std::uintptr_t return_address) {
  if (frames.count == kMaxStackFrames || !in_module(return_address - 1)) return false;
  frames.pc[frames.count++] = return_address - 1;
  return true;
}

#if defined(_M_X64) || defined(__x86_64__)
bool pop_return_address(CONTEXT& context) {
  constexpr int kSlotsSearched = 4;
  for (int slot = 0; slot < kSlotsSearched; ++slot) {
    const DWORD64 at = context.Rsp + slot * sizeof(DWORD64);
    if (!readable(at, sizeof(DWORD64))) return false;
    const DWORD64 value = *reinterpret_cast<const DWORD64*>(at);
    if (value != 0 && in_module(value - 1)) {
      context.Rip = value;
      context.Rsp = at + sizeof(DWORD64);
      return true;
    }
  }
  return false;
}
#endif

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

void describe_with_dbghelp(std::uintptr_t pc, CodeLocationVisitor visit, void* context) {
  if (!symbols_ready()) return;
  const HANDLE process = GetCurrentProcess();

  constexpr std::size_t kLongestName = 1024;
  alignas(SymbolInfo) char storage[sizeof(SymbolInfo) + kLongestName];
  auto* symbol = reinterpret_cast<SymbolInfo*>(storage);
  std::memset(storage, 0, sizeof storage);
  symbol->SizeOfStruct = sizeof(SymbolInfo);
  symbol->MaxNameLen = kLongestName;
  DWORD64 symbol_offset = 0;
  const bool named = dbghelp.from_address(process, pc, &symbol_offset, symbol) != 0;

  LineInfo line{};
  line.SizeOfStruct = sizeof line;
  DWORD line_offset = 0;
  const bool placed = dbghelp.line_from_address(process, pc, &line_offset, &line) != 0;
  if (!named && !placed) return;

  CodeLocation location;
  char* demangled = nullptr;
  if (named) {
    int status = -1;
    // A linkage name, should dbghelp give one, is the compiler's mangled one;
    // demangling allocates, which a fault report must not.
    if (std::strncmp(symbol->Name, "_Z", 2) == 0 && !reporting_fault()) {
      demangled = abi::__cxa_demangle(symbol->Name, nullptr, nullptr, &status);
    }
    location.routine = status == 0 ? demangled : symbol->Name;
  }
  if (placed) {
    const char* source = recorded_source_path(line.FileName);
    location.source = source != nullptr ? source : "";
    location.line = line.LineNumber;
  }
  visit(location, context);
  std::free(demangled);
}

}  // namespace

// Nothing to prepare: dbghelp is loaded at the first description, on failure
// (in the exception route, on a thread of its own with a fresh stack).
void prepare_stack_walk() {}

void capture_stack(StackFrames& frames) {
  void* addresses[kMaxStackFrames];
  // Skip this function itself: the walk starts in its caller.
  const USHORT count = RtlCaptureStackBackTrace(1, kMaxStackFrames, addresses, nullptr);
  frames.count = 0;
  for (USHORT i = 0; i < count; ++i) {
    if (!add_caller(frames, reinterpret_cast<std::uintptr_t>(addresses[i]))) break;
  }
}

void capture_stack_from(CONTEXT& context, StackFrames& frames) {
  frames.count = 0;
#if defined(_M_X64) || defined(__x86_64__)
  std::uintptr_t pc = context.Rip;
  if (pc == 0) return;
  frames.pc[frames.count++] = pc;
  while (frames.count < kMaxStackFrames) {
    DWORD64 image_base = 0;
    const PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(pc, &image_base, nullptr);
    if (function == nullptr) {
      // A routine without unwind data is a leaf or a helper in assembly (the
      // stack probe, where a stack overflow strikes), which keeps at most a
      // few registers above its return address.
      if (!pop_return_address(context)) break;
    } else {
      PVOID handler_data = nullptr;
      DWORD64 establisher_frame = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, pc, function, &context, &handler_data,
                       &establisher_frame, nullptr);
    }
    if (context.Rip == 0 || !add_caller(frames, context.Rip)) break;
    pc = context.Rip - 1;
  }
#elif defined(_M_IX86) || defined(__i386__)
  // The 32-bit build keeps frame pointers for this walk.
  if (context.Eip == 0) return;
  frames.pc[frames.count++] = context.Eip;
  std::uintptr_t frame = context.Ebp;
  while (frames.count < kMaxStackFrames && readable(frame, 2 * sizeof(DWORD))) {
    const DWORD* link = reinterpret_cast<const DWORD*>(frame);
    if (link[1] == 0 || !add_caller(frames, link[1])) break;
    if (link[0] <= frame) break;  // the chain only goes outward
    frame = link[0];
  }
#else
  (void)context;
#endif
}

void describe_code_address(std::uintptr_t pc, CodeLocationVisitor visit, void* context) {
  if (describing.test_and_set()) return;
  describe_with_dbghelp(pc, visit, context);
  describing.clear();
}

std::size_t image_path(std::uintptr_t pc, char* out, std::size_t capacity) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(pc), &module)) {
    return 0;
  }
  const DWORD length = GetModuleFileNameA(module, out, static_cast<DWORD>(capacity));
  return length;
}

}  // namespace platform
