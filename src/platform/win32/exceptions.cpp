// Processor exceptions on Windows: an unhandled-exception filter, which sees
// only what no other handler took. It copies the faulting context, walks the
// stack from it and hands the report to the portable handler on a thread of
// its own, so that a stack overflow, which leaves the faulting thread almost
// no stack, can be reported too.
#include <windows.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/win32/stack_walk.h"

namespace platform {

namespace {

// Stack kept free below a stack overflow for the filter itself: the context
// copy and the walk.
constexpr ULONG kStackGuarantee = 64 * 1024;
constexpr SIZE_T kReportStack = 1024 * 1024;

// How long the report may take. It can hang only on a lock the interrupted
// code held (the heap's, say, which the stream closing needs); the process
// then ends the OS's default way for the exception instead of never.
constexpr DWORD kReportMilliseconds = 5000;

std::atomic<bool> fault_being_reported{false};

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
  fault_being_reported.store(true);
  pending.code = pointers->ExceptionRecord->ExceptionCode;
  pending_context = *pointers->ContextRecord;
  capture_stack_from(pending_context, pending.frames);

  const HANDLE thread = CreateThread(nullptr, kReportStack, report, nullptr, 0, nullptr);
  if (thread == nullptr) {
    exception_handler(pending);
  } else {
    WaitForSingleObject(thread, kReportMilliseconds);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool reporting_fault() {
  return fault_being_reported.load();
}

void catch_processor_exceptions(ProcessorExceptionHandler handler) {
  exception_handler = handler;
  ULONG guarantee = kStackGuarantee;
  SetThreadStackGuarantee(&guarantee);
  SetUnhandledExceptionFilter(on_unhandled_exception);
}

}  // namespace platform
