#include "ending/handlers.h"

#include "diagnostics/switches.h"
#include "ending/processor_exceptions.h"
#include "ending/termination.h"
#include "platform/events.h"
#include "platform/exceptions.h"
#include "platform/stack.h"

namespace ending {

namespace {

constexpr unsigned kFaultReportSeconds = 5;

}  // namespace

void install_console_event_handler() {
  // The switches are read before any handler can need them, so that a
  // handler only ever reads them.
  diagnostics::switches();
  platform::watch_console_events(on_console_event);
}

void install_processor_exception_handler() {
  // Every severe report walks the stack, whether or not exceptions are caught.
  platform::prepare_stack_walk();
  if (diagnostics::switches().ignore_exceptions) return;
  platform::catch_processor_exceptions(on_processor_exception, kFaultReportSeconds);
}

}  // namespace ending
