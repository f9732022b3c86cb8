// The clocks of a WebAssembly host. Calendar and local time come from the C
// library (the host's Date underneath); the elapsed time from the host's own
// time origin, performance.now(): the process's start under node, the page's
// load in a browser. A page starts the program when the answers have been
// typed and the button pressed, so a count from the program's own start would
// hardly vary from run to run, and neither would the seed; counted from the
// page's load, it varies as much as a console program's count from its start.
#include "platform/clock.h"

#include <time.h>

#include <cmath>
#include <ctime>

#include "platform/calendar_fields.h"
#include "platform/posix/process_start.h"

namespace platform {

namespace {

// The host's time origin (web/host_library.js).
extern "C" double examdraw_host_elapsed_milliseconds();

}  // namespace

void record_process_start() {}

std::int32_t calendar_seconds() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return -1;
  // The seed arithmetic works on the low 32 bits, wrapping past 2038.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(now)));
}

std::uint32_t elapsed_milliseconds() {
  const double elapsed = std::floor(examdraw_host_elapsed_milliseconds());
  if (!(elapsed >= 0)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed));
}

LocalTime local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  localtime_r(&now, &fields);
  return local_time_of(fields);
}

}  // namespace platform
