// Console events on POSIX: the terminal's interrupt (control-C), quit
// (control-\, standing in for control-BREAK) and hang-up (the terminal window
// closed) signals, received on a thread of their own with sigwait.
//
// The three signals are blocked in the starting thread before any other thread
// exists, so every thread inherits the block and none of them is ever
// interrupted by these signals; the watcher thread takes them synchronously and
// calls the handler in ordinary thread context, where it may lock, allocate and
// write like any code. SIGTERM and the other signals keep their defaults.
//
// A console signal that is ignored when the process starts is left ignored,
// neither blocked nor waited for: whoever started us asked for that (nohup
// ignores SIGHUP, a shell ignores SIGINT and SIGQUIT in a background job), and
// a blocked signal is kept pending for sigwait even while it is ignored.
#include <pthread.h>
#include <signal.h>

#include "platform/platform.h"

namespace platform {

namespace {

ConsoleEventHandler event_handler = nullptr;
// Set once, before the watcher thread exists; only read afterwards.
sigset_t watched_signals;

// The console signals whose disposition at start-up is not "ignore".
sigset_t signals_not_ignored_at_start() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : {SIGINT, SIGQUIT, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      continue;
    }
    sigaddset(&set, signal_number);
  }
  return set;
}

bool is_empty(const sigset_t& set) {
  for (const int signal_number : {SIGINT, SIGQUIT, SIGHUP}) {
    if (sigismember(&set, signal_number) == 1) return false;
  }
  return true;
}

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

void* watch(void*) {
  // Every other signal goes to the run's thread: a processor exception sent by
  // another process must be reported from the run, not from here.
  sigset_t everything;
  sigfillset(&everything);
  pthread_sigmask(SIG_SETMASK, &everything, nullptr);

  const sigset_t waited = watched_signals;
  for (;;) {
    int received = 0;
    if (sigwait(&waited, &received) != 0) continue;
    event_handler(event_for(received));
  }
  return nullptr;
}

}  // namespace

bool watch_console_events(ConsoleEventHandler handler) {
  event_handler = handler;
  watched_signals = signals_not_ignored_at_start();
  // All three ignored: there is nothing to watch, and no thread is needed.
  if (is_empty(watched_signals)) return true;
  const sigset_t blocked = watched_signals;
  if (pthread_sigmask(SIG_BLOCK, &blocked, nullptr) != 0) return false;

  // The handler formats one line and closes the streams; a small stack keeps
  // the start-up cost of the thread low.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t watcher;
  const bool started = pthread_create(&watcher, &attributes, watch, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    return false;
  }
  return true;
}

}  // namespace platform
