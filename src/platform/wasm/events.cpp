// Console events in a WebAssembly host. Under node the host's main thread
// catches the console signals while the program runs on a worker thread
// (web/node_launcher.js), and delivers each at the program's next call on
// the host: a read it waits in, a write, a wait. The page's Stop button is a
// control-C, delivered the same way to the run on the page's worker
// (web/page_worker.js). The handler then runs on the run's thread, as a
// POSIX signal handler does, and never returns.
#include "platform/events.h"

#include "platform/interruption.h"

namespace platform {

namespace {

ConsoleEventHandler event_handler = nullptr;

// Tells the host to deliver the events from now on (web/host_library.js).
extern "C" void examdraw_host_watch_console_events();

}  // namespace

bool watch_console_events(ConsoleEventHandler handler) {
  event_handler = handler;
  examdraw_host_watch_console_events();
  return true;
}

}  // namespace platform

// Exported to the host (cmake/web.cmake): `event` is a ConsoleEvent's number.
extern "C" [[gnu::used]] void examdraw_host_console_event(int event) {
  if (platform::event_handler == nullptr) return;
  platform::enter_interrupting_report();
  platform::event_handler(static_cast<platform::ConsoleEvent>(event));
}
