// The start-up of the process, shared by the program and the test programs
// that must meet a fault the way the program would.
#pragma once

namespace run {

// Before anything is written: console events and processor exceptions are
// handled, the error-dialog switch is applied and floating-point arithmetic is
// set for the draw. Called once, first thing in main.
void start_up();

}  // namespace run
