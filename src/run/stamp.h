// The date and time stamp of the draw, from the local wall clock.
#pragma once

#include <array>
#include <optional>

#include "platform/platform.h"

namespace run {

using DateText = std::array<char, 10>;  // yyyy-mm-dd
using TimeText = std::array<char, 8>;   // hh:mm:ss

// Pure forms, for any clock reading. The time text goes through the record
// writer's one- and two-digit layouts; nothing when one of them reports a
// record overflow (their targets fit the fields, so it does not happen).
DateText date_text_from(const platform::LocalTime& clock);
std::optional<TimeText> time_text_from(const platform::LocalTime& clock);

// Both texts of the stamp, from one reading of the local clock: two readings
// could fall on either side of midnight and name an instant a day away.
struct Stamp {
  DateText date;
  std::optional<TimeText> time;  // as time_text_from gives it
};
using ClockReading = platform::LocalTime (*)();
Stamp make_stamp(ClockReading read_clock = platform::local_time);

}  // namespace run
