// Console events: the control-C, control-BREAK and window closing that end
// the program.
//
// Set up once, at start-up; the handler runs when an event ends the process,
// interrupting the run wherever it is.
#pragma once

namespace platform {

// The console's control events that end the program. Any other event (log-off,
// shut-down, terminate requests) keeps the OS default handling.
enum class ConsoleEvent { control_c, control_break, window_close };

using ConsoleEventHandler = void (*)(ConsoleEvent event);

// Delivers control-C, control-BREAK and the closing of the console to
// `handler`, which interrupts the run wherever it is (usually waiting for an
// answer) and must end the process: POSIX calls it in a signal handler on the
// run's thread, Windows on a thread of its own after stopping the run's
// thread. Either way the run never goes on, and the handler may use only what
// start-up put in place and async-signal-safe calls. Must be called once, at
// start-up, on the run's thread. An event that the process was started with the
// instruction to ignore (on POSIX: its signal's disposition is "ignore" at this
// call) stays ignored and never reaches the handler. Returns false when the OS refused; the events
// then keep their default.
bool watch_console_events(ConsoleEventHandler handler);

}  // namespace platform
