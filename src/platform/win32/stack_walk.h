// The stack walk's entries for the exception route (win32/exceptions.cpp).
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace platform {

// The walk of an interrupted context: its instruction first, then the callers
// of the routine it lies in. Works on a copy of the context, which it changes.
void capture_stack_from(CONTEXT& context, StackFrames& frames);

// Whether a processor exception is being reported: the interrupted code may
// hold the C library allocator's lock, so routine names stay undemangled.
bool reporting_fault();

}  // namespace platform
