// Console events in a WebAssembly host. A page has no console and no
// control-C: the run ends when its answers are read. Under node the handler
// is kept for the host, which is the one to see the interrupt.
#include "platform/events.h"

namespace platform {

namespace {
ConsoleEventHandler event_handler = nullptr;
}

bool watch_console_events(ConsoleEventHandler handler) {
  event_handler = handler;
  return true;
}

}  // namespace platform
