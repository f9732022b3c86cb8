// Processor exceptions on Windows: an unhandled-exception filter, which sees
// only what no other handler took. It copies the faulting context, walks the
// stack from it and hands the report to the portable handler on a thread of
// its own, so that a stack overflow, which leaves the faulting thread almost
// no stack, can be reported too.
#include "platform/exceptions.h"

#include <windows.h>

#include <cstdint>

#include "platform/interruption.h"
#include "platform/stack.h"
#include "platform/win32/stack_walk.h"

namespace platform {

namespace {

// Stack kept free below a stack overflow for the filter itself: the context
// copy and the walk.
constexpr ULONG kStackGuarantee = 64 * 1024;
constexpr SIZE_T kReportStack = 1024 * 1024;

// How long the report may take (set by catch_processor_exceptions).
DWORD report_milliseconds = 5000;

ProcessorExceptionHandler exception_handler = nullptr;

// Filled by the filter before the report thread starts; static, because the
// faulting thread's stack may be exhausted.
ProcessorException pending;
CONTEXT pending_context;

DWORD WINAPI report(LPVOID) {
  exception_handler(pending);
  return 0;  // not reached: the handler ends the process
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* pointers) {
  // A second exception while reporting takes the default course.
  SetUnhandledExceptionFilter(nullptr);
  enter_interrupting_report();
  pending.code = pointers->ExceptionRecord->ExceptionCode;
  pending_context = *pointers->ContextRecord;
  capture_stack_from(pending_context, pending.frames);

  const HANDLE thread = CreateThread(nullptr, kReportStack, report, nullptr, 0, nullptr);
  if (thread == nullptr) {
    exception_handler(pending);
  } else {
    WaitForSingleObject(thread, report_milliseconds);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// Makes a stack overflow strike while the guarantee is still free below it.
// Where the stack is committed as it grows, a guard page moves down with it
// and the OS raises the overflow with the guarantee left (Windows). Where the
// whole stack is committed up front (wine), the one guard page sits a page
// above the end, and the overflow strikes with too little space left even for
// the exception's dispatch, which then ends the process without a word. A
// guard page of the program's own, where the guarantee begins, gives the OS
// its usual point to raise the overflow. On a stack that is still reserved
// there, nothing is done: the OS's own guard page will come down to it.
void guard_stack_above_guarantee(ULONG guarantee) {
  const char here = 0;
  MEMORY_BASIC_INFORMATION stack{};
  if (VirtualQuery(&here, &stack, sizeof stack) == 0) return;
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const std::uintptr_t page = system.dwPageSize;
  // The reservation's lowest page is never accessible; the guarantee lies
  // right above it.
  const std::uintptr_t bottom = reinterpret_cast<std::uintptr_t>(stack.AllocationBase);
  const std::uintptr_t guard = bottom + page + ((guarantee + page - 1) / page) * page;
  if (guard + page > reinterpret_cast<std::uintptr_t>(&here)) return;
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(reinterpret_cast<LPCVOID>(guard), &region, sizeof region) == 0) return;
  if (region.State != MEM_COMMIT || (region.Protect & PAGE_GUARD) != 0) return;
  DWORD previous = 0;
  VirtualProtect(reinterpret_cast<LPVOID>(guard), page, PAGE_READWRITE | PAGE_GUARD, &previous);
}

}  // namespace

void catch_processor_exceptions(ProcessorExceptionHandler handler, unsigned seconds) {
  exception_handler = handler;
  report_milliseconds = static_cast<DWORD>(seconds) * 1000;
  ULONG guarantee = kStackGuarantee;
  if (SetThreadStackGuarantee(&guarantee)) guard_stack_above_guarantee(kStackGuarantee);
  SetUnhandledExceptionFilter(on_unhandled_exception);
}

}  // namespace platform
