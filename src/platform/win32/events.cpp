// Console events on Windows: the console's control handler, which Windows
// calls on a thread it creates for each event.
//
// The handler first stops the run's thread, so that it meets the run exactly
// as a POSIX signal handler does: interrupted at any point (possibly holding
// the heap's lock or in the middle of a record) and never resumed. The same
// rules then hold on both systems: only what start-up put in place, and no
// stream the run marked as in use.
#include "platform/events.h"

#include <windows.h>

#include "platform/interruption.h"

namespace platform {

namespace {

ConsoleEventHandler event_handler = nullptr;
HANDLE run_thread = nullptr;

void stop_run_thread() {
  if (run_thread == nullptr || SuspendThread(run_thread) == static_cast<DWORD>(-1)) return;
  // SuspendThread only asks; reading the context waits until the thread has
  // actually stopped.
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  GetThreadContext(run_thread, &context);
}

BOOL WINAPI on_control(DWORD type) {
  ConsoleEvent event;
  switch (type) {
    case CTRL_C_EVENT:
      event = ConsoleEvent::control_c;
      break;
    case CTRL_BREAK_EVENT:
      event = ConsoleEvent::control_break;
      break;
    case CTRL_CLOSE_EVENT:
      event = ConsoleEvent::window_close;
      break;
    default:
      // Log-off and shut-down keep the default handling of the next handler.
      return FALSE;
  }
  stop_run_thread();
  enter_interrupting_report();
  event_handler(event);
  // The handler ends the process; should it return, the event counts as taken.
  return TRUE;
}

}  // namespace

bool watch_console_events(ConsoleEventHandler handler) {
  event_handler = handler;
  // A real handle of the calling thread (the run's), for the handler thread.
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &run_thread,
                  THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
  return SetConsoleCtrlHandler(on_control, TRUE) != 0;
}

}  // namespace platform
