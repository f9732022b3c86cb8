// The clocks of a WebAssembly host, all asked of the host (the Date and the
// performance.now() of web/host_library.js) rather than of the C library,
// whose time_t is 32 bits in this emscripten and wraps in 2038. The elapsed
// time counts from the host's own time origin: the process's start under
// node, the page's load in a browser. A page starts the program when the
// answers have been typed and the button pressed, so a count from the
// program's own start would hardly vary from run to run, and neither would the
// seed; counted from the page's load, it varies as much as a console
// program's count from its start.
#include "platform/clock.h"

#include <cmath>
#include <cstdint>

#include "platform/internal/process_start.h"

namespace platform {

namespace {

// Milliseconds since 1970-01-01 00:00:00 UTC, as a double: 53 bits, exact.
extern "C" double examdraw_host_calendar_milliseconds();
// Year, month (from 1), day, hour, minute and second of the local time.
extern "C" void examdraw_host_local_time(std::int32_t* fields);
// The host's time origin.
extern "C" double examdraw_host_elapsed_milliseconds();

}  // namespace

void record_process_start() {}

std::int32_t calendar_seconds() {
  const double milliseconds = examdraw_host_calendar_milliseconds();
  if (!std::isfinite(milliseconds)) return -1;
  const auto seconds = static_cast<std::int64_t>(std::floor(milliseconds / 1000));
  // The seed arithmetic works on the low 32 bits, wrapping past 2038.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)));
}

std::uint32_t elapsed_milliseconds() {
  const double elapsed = std::floor(examdraw_host_elapsed_milliseconds());
  if (!(elapsed >= 0)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed));
}

LocalTime local_time() {
  std::int32_t fields[6] = {};
  examdraw_host_local_time(fields);
  return LocalTime{static_cast<std::int16_t>(fields[0]), static_cast<std::int16_t>(fields[1]),
                   static_cast<std::int16_t>(fields[2]), static_cast<std::int16_t>(fields[3]),
                   static_cast<std::int16_t>(fields[4]), static_cast<std::int16_t>(fields[5])};
}

}  // namespace platform
