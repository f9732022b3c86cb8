// Console events on POSIX: the terminal's interrupt (control-C), quit
// (control-\, standing in for control-BREAK) and hang-up (the terminal window
// closed) signals, handled on the run's own thread.
//
// Rules for what runs from here: the handler interrupts the run at any point,
// possibly inside the C library's allocator or in the middle of a record, and
// never returns to it. It may therefore only use what was put in place at
// start-up (the switches, the reserved report buffer) and async-signal-safe
// calls, and must leave alone every stream the run marked as in use. While it
// runs, the other two console signals wait, so one event is handled at most.
// SIGTERM and the other signals keep their defaults; a console signal that
// was ignored when the process started stays ignored, as the starting process
// asked.
#include "platform/events.h"

#include <signal.h>

#include "platform/interruption.h"

namespace platform {

namespace {

constexpr int kConsoleSignals[] = {SIGINT, SIGQUIT, SIGHUP};

ConsoleEventHandler event_handler = nullptr;

ConsoleEvent event_for(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return ConsoleEvent::control_c;
    case SIGQUIT:
      return ConsoleEvent::control_break;
    default:
      return ConsoleEvent::window_close;
  }
}

void on_console_signal(int signal_number) {
  enter_interrupting_report();
  event_handler(event_for(signal_number));
}

}  // namespace

bool watch_console_events(ConsoleEventHandler handler) {
  event_handler = handler;
  struct sigaction action {};
  action.sa_handler = on_console_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kConsoleSignals) sigaddset(&action.sa_mask, signal_number);
  bool installed = true;
  for (const int signal_number : kConsoleSignals) {
    struct sigaction previous {};
    if (sigaction(signal_number, &action, &previous) != 0) {
      installed = false;
    } else if (previous.sa_handler == SIG_IGN) {
      sigaction(signal_number, &previous, nullptr);
    }
  }
  return installed;
}

}  // namespace platform
