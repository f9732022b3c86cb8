// The stack walk's entry for the exception route (posix/exceptions.cpp).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// The walk of an interrupted context: `fault_pc` first, then the callers of
// the routine it lies in. Meant to be called from the signal handler itself.
void capture_stack_from(std::uintptr_t fault_pc, StackFrames& frames);

// Whether a processor exception is being reported on this process: the
// interrupted code may hold the C library allocator's lock, so nothing may
// allocate through it (routine names stay undemangled).
bool reporting_fault();

}  // namespace platform
