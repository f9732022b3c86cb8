// Every way out of the process (termination.cpp describes them all).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "diagnostics/catalogue.h"
#include "platform/events.h"

namespace ending {

// The termination sequence after a severe diagnostic: closes every open
// stream (once per process), then ends the process with the status as its
// exit status.
[[noreturn]] void end_run(std::uint32_t status);

// The normal end: closes the streams that are still open, exit status 0.
[[noreturn]] void finish_run();

// A severe failure, for callers that must not go on: issues its diagnostic
// (with the traceback), then ends the run through end_run.
[[noreturn]] void fail(std::uint16_t error_number,
                       std::initializer_list<diagnostics::Argument> arguments = {});

// Before a failure that a console event may have caused is reported: gives
// the event's handler the moment by which it may follow the failure, so that
// the event decides how the run ends. Returns when no event came.
void let_console_event_end_run_first();

// A console control event: the error-class diagnostic 200 naming the event,
// the stream closing, and the end of the process with the event's status (0
// control-C, 1 control-BREAK, 2 window-CLOSE).
[[noreturn]] void on_console_event(platform::ConsoleEvent event);

}  // namespace ending
