// The mark that a handler has interrupted the run, set by the handlers of
// events.h and exceptions.h and read by whatever must not allocate then. It
// touches no OS, so one source serves both (interruption.cpp).
#pragma once

namespace platform {

// Whether a handler has interrupted the run (a processor exception, a console
// event): set before the handler is called and never cleared, since such a
// handler ends the process. The interrupted code may be inside the allocator,
// so reports take reserved memory from then on. Async-signal-safe.
bool run_interrupted();

// Sets the mark run_interrupted reads: a handler that interrupted the run (a
// processor exception, a console event) is reporting. The interrupted code may
// be inside the C library's allocator, so from now on nothing in this layer
// allocates through it (routine names stay undemangled). For the platform's
// own handlers (posix/, win32/), before they hand over to the handler they
// were given. Async-signal-safe.
void enter_interrupting_report();

}  // namespace platform
