/*
 * Gives the clocks on Windows: whole seconds since the Unix epoch from the system file time,
 * milliseconds since record_process_start from the tick count, and the local calendar time field
 * by field.
 */
#include "platform/clock.h"

#include <windows.h>

#include "platform/internal/process_start.h"

namespace platform {

namespace {
// Zero until record_process_start runs, so elapsed_milliseconds counts from system start before
// that.
ULONGLONG process_start_ticks = 0;

// FILETIME counts 100-nanosecond intervals from 1601-01-01 00:00:00 UTC.
constexpr ULONGLONG kIntervalsPerSecond = 10000000ULL;
constexpr ULONGLONG kUnixEpochIntervals = 116444736000000000ULL;
}  // namespace

void record_process_start() {
  process_start_ticks = GetTickCount64();
}

std::int32_t calendar_seconds() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG intervals =
      (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // A system clock set before 1970 gives -1 rather than a wrapped count.
  if (intervals < kUnixEpochIntervals) return -1;
  const ULONGLONG seconds = (intervals - kUnixEpochIntervals) / kIntervalsPerSecond;
  // The seed arithmetic works on the low 32 bits, wrapping past 2038.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
}

std::uint32_t elapsed_milliseconds() {
  // The 64-bit difference is cut to 32 bits, so the count wraps to 0 every 2^32 ms, about 49.7
  // days.
  return static_cast<std::uint32_t>(GetTickCount64() - process_start_ticks);
}

LocalTime local_time() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalTime{static_cast<std::int16_t>(now.wYear),   static_cast<std::int16_t>(now.wMonth),
                   static_cast<std::int16_t>(now.wDay),    static_cast<std::int16_t>(now.wHour),
                   static_cast<std::int16_t>(now.wMinute), static_cast<std::int16_t>(now.wSecond)};
}

}  // namespace platform
