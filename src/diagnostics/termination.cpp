// The ways out of the process: end_run after a severe diagnostic, finish_run
// after a normal run, and the stream closing both share with the console-event
// handler.
#include <atomic>

#include "diagnostics/diagnostics.h"
#include "platform/platform.h"

namespace diagnostics {

namespace {

std::atomic<CloseAllStreams> registered_closer{nullptr};
std::atomic<CloseAllStreams> registered_closer_without_waiting{nullptr};

// Set when the termination sequence starts, so that its stream closing runs
// once per process, whichever thread gets there first.
std::atomic_flag termination_flag = ATOMIC_FLAG_INIT;
std::atomic<bool> termination_begun{false};

bool start_termination() {
  if (termination_flag.test_and_set()) return false;
  termination_begun.store(true);
  return true;
}

}  // namespace

void register_stream_closer(CloseAllStreams closer) {
  registered_closer.store(closer);
}

void register_stream_closer_without_waiting(CloseAllStreams closer) {
  registered_closer_without_waiting.store(closer);
}

bool termination_started() {
  return termination_begun.load();
}

bool close_streams_once() {
  if (!start_termination()) return false;
  if (const CloseAllStreams closer = registered_closer.load()) closer();
  return true;
}

void close_streams_without_waiting_once() {
  if (!start_termination()) return;
  if (const CloseAllStreams closer = registered_closer_without_waiting.load()) closer();
}

void end_run(std::uint32_t status) {
  close_streams_once();
  platform::exit_process(status);
}

void finish_run() {
  close_streams_once();
  platform::exit_process(0);
}

}  // namespace diagnostics
