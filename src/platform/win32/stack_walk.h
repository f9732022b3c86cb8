// The stack walk's entry for the filter of processor exceptions
// (win32/exceptions.cpp).
#pragma once

#include <windows.h>

#include "platform/stack.h"

namespace platform {

// The walk of an interrupted context: its instruction first, then the callers
// of the routine it lies in. Works on a copy of the context, which it changes.
void capture_stack_from(CONTEXT& context, StackFrames& frames);

}  // namespace platform
