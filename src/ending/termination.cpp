// Every way out of the process, in one place.
//
// The process ends in exactly one of these ways:
//
// - Normal end (finish_run): the run driver returned. The streams still open
//   (the console streams) are closed; exit status 0.
// - Severe failure (fail, end_run): issue_diagnostic has written the
//   report. The open streams are closed, each with its default disposition;
//   exit status is the status code (POSIX passes on its low 8 bits).
// - Console event (on_console_event): the error-class diagnostic 200 naming
//   the event, the stream closing (which leaves a shared answers file's
//   position as the run found it), exit status 0, 1 or 2. It runs from a
//   handler that interrupted the run (POSIX: a signal handler on the run's
//   thread; Windows: the OS's handler thread, which first stops the run's
//   thread) and never goes back to it.
// - Processor exception (on_processor_exception, processor_exceptions.cpp):
//   its severe report from the reserved buffer, then end_run. The platform
//   gives that report kFaultReportSeconds (handlers.cpp); a report that hangs
//   on a lock the interrupted code held ends the default way for the fault
//   instead.
//
// The stream closing runs once per process, whichever ending gets there
// first; an ending that comes later (a console event during a severe
// failure's closing, the report of a close failure that the closing returned)
// only ends the process with its own status. It skips every stream the run
// marked as in use: the handlers interrupt the run, and such a stream is left
// to the OS.
//
// Grace window: a console event reaches a read the run is waiting in before
// it reaches the event's handler. A terminal that goes away fails the read
// (or ends it) a moment before its hang-up signal arrives; Windows abandons
// the read at control-C, then calls the handler on a thread it first has to
// create. A failure of console input that may be such a trace waits up to
// kConsoleEventGrace for the event before it is reported, so that the event
// decides how the run ends, whichever of the two the system delivers first.
#include "ending/termination.h"

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>

#include "diagnostics/catalogue.h"
#include "diagnostics/issue.h"
#include "diagnostics/status.h"
#include "ending/open_stream.h"
#include "platform/events.h"
#include "platform/process.h"

namespace ending {

namespace {

namespace error = diagnostics::error;

// Under node the host's main thread waits for a hang-up too, before it hands
// the program a terminal read's end (kHangUpWaitMs, web/node_launcher.js).
constexpr std::chrono::milliseconds kConsoleEventGrace{500};

// Set when the stream closing starts. Lock-free, so that a handler that
// interrupts the run may test it too.
std::atomic<bool> termination_begun{false};

struct EventEnding {
  std::string_view word;
  std::uint32_t exit_status;
};

EventEnding ending_of(platform::ConsoleEvent event) {
  switch (event) {
    case platform::ConsoleEvent::control_c:
      return {"control-C", 0};
    case platform::ConsoleEvent::control_break:
      return {"control-BREAK", 1};
    case platform::ConsoleEvent::window_close:
      break;
  }
  return {"window-CLOSE", 2};
}

// Closes the open streams the stream layer handed over (open_stream.h), once
// per process. A close failure is reported here, once, and ends the process
// with its own status.
void close_streams_once(InputPosition input = InputPosition::set_after_last_line) {
  if (termination_begun.exchange(true)) return;
  if (const StreamFacts* failed = close_open_streams(input)) {
    fail(error::close_failed, {failed->unit, failed->name});
  }
}

}  // namespace

void end_run(std::uint32_t status) {
  close_streams_once();
  platform::exit_process(status);
}

void finish_run() {
  close_streams_once();
  platform::exit_process(0);
}

void fail(std::uint16_t error_number, std::initializer_list<diagnostics::Argument> arguments) {
  const std::uint32_t status = diagnostics::status_of(error_number);
  diagnostics::issue_diagnostic(status, arguments);
  end_run(status);
}

void on_console_event(platform::ConsoleEvent event) {
  const EventEnding ending = ending_of(event);
  // Error class (its catalogue entry): no traceback, and it returns.
  diagnostics::issue_diagnostic(diagnostics::status_of(error::console_event), {ending.word});
  // The run usually waits for an answer with console input in use; the
  // closing skips it and leaves it to the OS. A shared answers file keeps the
  // position the run found, however far the answers were read: the group is
  // drawn by the next run, as after a kill.
  close_streams_once(InputPosition::left);
  platform::exit_process(ending.exit_status);
}

void let_console_event_end_run_first() {
  // The event, should it come, ends the process from its handler: on POSIX
  // by interrupting this sleep, on Windows by stopping this thread.
  std::this_thread::sleep_for(kConsoleEventGrace);
}

}  // namespace ending
