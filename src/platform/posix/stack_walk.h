// The stack walk's entry for the handler of processor exceptions
// (posix/exceptions.cpp).
#pragma once

#include <cstdint>

#include "platform/stack.h"

namespace platform {

// The walk of an interrupted context: `fault_pc` first, then the callers of
// the routine it lies in. Meant to be called from the signal handler itself.
void capture_stack_from(std::uintptr_t fault_pc, StackFrames& frames);

}  // namespace platform
