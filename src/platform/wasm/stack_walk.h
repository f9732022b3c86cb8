// The stack walk's entry for the report of a trap (wasm/exceptions.cpp).
// Private to wasm/.
#pragma once

#include "platform/stack.h"

namespace platform {

// The frames of the trap the host caught, the faulting routine first.
void capture_trap_stack(StackFrames& frames);

}  // namespace platform
