// The clocks: calendar time, local time, time elapsed since start-up.
#pragma once

#include <cstdint>

namespace platform {

// Whole seconds since 1970-01-01 00:00:00 UTC as a signed 32-bit value, -1
// when the OS cannot give it.
std::int32_t calendar_seconds();

// Wall-clock milliseconds elapsed since start_process (monotonic clock).
std::uint32_t elapsed_milliseconds();

// The stamp uses the fields down to the second; finer ones are not read.
struct LocalTime {
  std::int16_t year, month, day, hour, minute, second;
};
LocalTime local_time();

}  // namespace platform
