// Processor exceptions in a WebAssembly host: a trap (an out-of-bounds
// access, an integer division by zero, "unreachable", the call stack
// exhausted) unwinds the whole wasm stack and reaches the host as a
// RuntimeError. The host (web/) catches it, keeps its stack text and enters
// examdraw_host_trap with the kind of trap in the exception codes of
// exceptions.h; the memory is intact, so the report runs as on the other
// systems, only after the unwinding instead of on the faulting stack.
#include "platform/exceptions.h"

#include <cstdint>

#include "platform/interruption.h"
#include "platform/wasm/stack_walk.h"

namespace platform {

namespace {
ProcessorExceptionHandler exception_handler = nullptr;
}

void catch_processor_exceptions(ProcessorExceptionHandler handler, unsigned /*report_seconds*/) {
  exception_handler = handler;
}

}  // namespace platform

// Exported to the host (cmake/web.cmake). Returns only when no handler was set (the run had not
// started): the host then ends the process its own way.
extern "C" [[gnu::used]] void examdraw_host_trap(std::uint32_t code) {
  if (platform::exception_handler == nullptr) return;
  platform::enter_interrupting_report();
  platform::ProcessorException exception;
  exception.code = code;
  platform::capture_trap_stack(exception.frames);
  platform::exception_handler(exception);
}
