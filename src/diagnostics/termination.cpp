// The ways out of the process: end_run after a severe diagnostic, finish_run
// after a normal run, and the stream closing both share with the console-event
// handler.
#include <atomic>

#include "diagnostics/diagnostics.h"
#include "platform/platform.h"

namespace diagnostics {

namespace {

std::atomic<CloseAllStreams> registered_closer{nullptr};

// Set when the termination sequence starts, so that its stream closing runs
// once per process, whichever thread gets there first.
std::atomic<bool> termination_begun{false};

}  // namespace

void register_stream_closer(CloseAllStreams closer) {
  registered_closer.store(closer);
}

bool termination_started() {
  return termination_begun.load();
}

bool close_streams_once() {
  if (termination_begun.exchange(true)) return false;
  if (const CloseAllStreams closer = registered_closer.load()) closer();
  return true;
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
