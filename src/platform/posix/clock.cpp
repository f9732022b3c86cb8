/*
 * Supplies the program's clock readings: wall-clock seconds cut to their low 32 bits, milliseconds
 * of the monotonic clock since record_process_start, and the local calendar time.
 * record_process_start should run first, or elapsed time counts from the monotonic clock's origin.
 */
#include "platform/clock.h"

#include <time.h>

#include <ctime>

#include "platform/internal/calendar_fields.h"
#include "platform/internal/process_start.h"

namespace platform {

namespace {
timespec process_start{};
}

void record_process_start() {
  clock_gettime(CLOCK_MONOTONIC, &process_start);
}

std::int32_t calendar_seconds() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return -1;
  // The seed arithmetic works on the low 32 bits, wrapping past 2038.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(now)));
}

std::uint32_t elapsed_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // A negative nanosecond difference borrows on its own: start 5.9 s and now 7.1 s give 2000 +
  // (100000000 − 900000000) / 1000000 = 1200 ms.
  const std::int64_t ms = (static_cast<std::int64_t>(now.tv_sec) - process_start.tv_sec) * 1000 +
                          (now.tv_nsec - process_start.tv_nsec) / 1000000;
  return static_cast<std::uint32_t>(ms);
}

LocalTime local_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm fields{};
  localtime_r(&now.tv_sec, &fields);
  return local_time_of(fields);
}

}  // namespace platform
