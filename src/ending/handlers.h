// The handlers that end the process from outside the run's course, and their
// installation.
#pragma once

namespace ending {

// Start-up, in this order, before the run: console events go to
// on_console_event (termination.h); the error-dialog switch is applied
// (diagnostics/switches.h); the stack walk is prepared and processor
// exceptions of the run go to on_processor_exception (processor_exceptions.h).
void install_console_event_handler();
void install_processor_exception_handler();

}  // namespace ending
