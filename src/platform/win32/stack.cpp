// The stack walk on Windows: frames from the unwind tables (x64) or the frame
// pointer chain (x86), both of which also work from the context of a
// processor exception; their names from code_names.h.
#include "platform/stack.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/code_names.h"
#include "platform/win32/stack_walk.h"

namespace platform {

namespace {

// The names are read by one thread at a time; a second describing thread is
// told nothing rather than made to wait.
std::atomic_flag describing = ATOMIC_FLAG_INIT;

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

#if defined(_M_IX86) || defined(__i386__)
// The 32-bit build keeps frame pointers for this walk: each frame holds the
// next one outward and, above it, the return address into its caller.
void follow_frame_pointers(std::uintptr_t frame, StackFrames& frames) {
  while (frames.count < kMaxStackFrames && readable(frame, 2 * sizeof(DWORD))) {
    const DWORD* link = reinterpret_cast<const DWORD*>(frame);
    if (link[1] == 0 || !add_caller(frames, link[1])) break;
    if (link[0] <= frame) break;  // the chain only goes outward
    frame = link[0];
  }
}
#endif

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

}  // namespace

void prepare_stack_walk() {
  prepare_code_names();
}

void capture_stack(StackFrames& frames) {
  frames.count = 0;
#if defined(_M_IX86) || defined(__i386__)
  // The walk starts in the caller: its return address and its frame, both
  // read here, since this function's own frame may be gone once the walk
  // runs (a tail call). Not RtlCaptureStackBackTrace: 32-bit wine's drops one
  // more frame than it is told to skip.
  const auto* own = static_cast<const std::uintptr_t*>(__builtin_frame_address(0));
  const std::uintptr_t caller_frame = own[0];
  if (!add_caller(frames, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)))) return;
  follow_frame_pointers(caller_frame, frames);
#else
  void* addresses[kMaxStackFrames];
  // Skip this function itself: the walk starts in its caller.
  const USHORT count = RtlCaptureStackBackTrace(1, kMaxStackFrames, addresses, nullptr);
  for (USHORT i = 0; i < count; ++i) {
    if (!add_caller(frames, reinterpret_cast<std::uintptr_t>(addresses[i]))) break;
  }
#endif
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
  if (context.Eip == 0) return;
  frames.pc[frames.count++] = context.Eip;
  follow_frame_pointers(context.Ebp, frames);
#else
  (void)context;
#endif
}

bool describe_code_address(std::uintptr_t pc, std::string_view source_root,
                           CodeLocation& location) {
  if (describing.test_and_set()) return false;
  const bool found = name_code_address(pc, source_root, location);
  describing.clear();
  return found;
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
