// Console events on Windows: the console's control handler, which Windows
// calls on a thread it creates for each event, concurrently with the run.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

namespace {

ConsoleEventHandler event_handler = nullptr;

BOOL WINAPI on_control(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
      event_handler(ConsoleEvent::control_c);
      break;
    case CTRL_BREAK_EVENT:
      event_handler(ConsoleEvent::control_break);
      break;
    case CTRL_CLOSE_EVENT:
      event_handler(ConsoleEvent::window_close);
      break;
    default:
      // Log-off and shut-down keep the default handling of the next handler.
      return FALSE;
  }
  // The handler ends the process; should it return, the event counts as taken.
  return TRUE;
}

}  // namespace

bool watch_console_events(ConsoleEventHandler handler) {
  event_handler = handler;
  return SetConsoleCtrlHandler(on_control, TRUE) != 0;
}

}  // namespace platform
