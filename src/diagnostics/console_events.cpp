// Console control events: the message, the stream closing and the event's
// exit status, on the thread the events arrive on.
#include <atomic>
#include <string_view>

#include "diagnostics/diagnostics.h"
#include "diagnostics/switches.h"
#include "platform/platform.h"

namespace diagnostics {

namespace {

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

std::atomic<bool> event_begun{false};

}  // namespace

bool console_event_begun() {
  return event_begun.load();
}

void on_console_event(platform::ConsoleEvent event) {
  handling_console_event = true;
  event_begun.store(true);
  const EventEnding ending = ending_of(event);
  // Error class: no traceback, and it returns.
  issue_diagnostic(make_status(Severity::error, error::console_event), {ending.word});
  // The run usually holds console input while it waits for an answer; the
  // closer skips it and leaves it to the OS.
  close_streams_once();
  platform::exit_process(ending.exit_status);
}

void handle_console_events() {
  // The switches are read before the watcher thread exists, so that it only
  // ever reads them.
  switches();
  platform::watch_console_events(on_console_event);
}

}  // namespace diagnostics
