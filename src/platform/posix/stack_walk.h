// The stack walk's entries for the handlers that interrupt the run
// (posix/exceptions.cpp, posix/events.cpp).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// The walk of an interrupted context: `fault_pc` first, then the callers of
// the routine it lies in. Meant to be called from the signal handler itself.
void capture_stack_from(std::uintptr_t fault_pc, StackFrames& frames);

// Marks that a handler interrupting the run (a processor exception, a console
// event) is reporting, the mark run_interrupted reads: the interrupted code may
// be inside the C library's allocator, so from now on nothing here allocates
// through it (routine names stay undemangled). Async-signal-safe.
void enter_interrupting_report();

}  // namespace platform
