// The stack walk's entries for the handlers that stop the run
// (win32/exceptions.cpp, win32/events.cpp).
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace platform {

// The walk of an interrupted context: its instruction first, then the callers
// of the routine it lies in. Works on a copy of the context, which it changes.
void capture_stack_from(CONTEXT& context, StackFrames& frames);

// Marks that a handler that stopped the run (a processor exception, a console
// event) is reporting: the stopped code may hold the C library allocator's
// lock, so from now on routine names stay undemangled. Never cleared.
void enter_interrupting_report();  // run_interrupted reads the mark

}  // namespace platform
