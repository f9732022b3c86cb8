// Every way out of the process (termination.cpp describes them all), and the
// installation of the handlers that end it from outside the run's course.
#pragma once

#include <cstdint>

#include "platform/events.h"

namespace diagnostics {

// The termination sequence after a severe diagnostic: closes every open
// stream (once per process), then ends the process with the status as its
// exit status.
[[noreturn]] void end_run(std::uint32_t status);

// The normal end: closes the streams that are still open, exit status 0.
[[noreturn]] void finish_run();

// Before a failure that a console event may have caused is reported: gives
// the event's handler the moment by which it may follow the failure, so that
// the event decides how the run ends. Returns when no event came.
void let_console_event_end_run_first();

// Start-up, in this order, before the run: console events go to
// on_console_event; the error-dialog switch is applied (switches.h); the
// stack walk is prepared and processor exceptions of the run go to
// on_processor_exception (processor_exceptions.h).
void install_console_event_handler();
void install_processor_exception_handler();

// A console control event: the error-class diagnostic 200 naming the event,
// the stream closing, and the end of the process with the event's status (0
// control-C, 1 control-BREAK, 2 window-CLOSE).
[[noreturn]] void on_console_event(platform::ConsoleEvent event);

}  // namespace diagnostics
