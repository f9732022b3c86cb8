#include "platform/interruption.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> interrupting_report{false};
// A signal handler sets it: no lock may stand behind it.
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void enter_interrupting_report() {
  interrupting_report.store(true);
}

bool run_interrupted() {
  return interrupting_report.load();
}

}  // namespace platform
