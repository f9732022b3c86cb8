// The date and time stamp of the draw, from the local wall clock.
#pragma once

#include <array>

#include "platform/clock.h"

namespace run {

using DateText = std::array<char, 10>;  // yyyy-mm-dd
using TimeText = std::array<char, 8>;   // hh:mm:ss

// Pure forms, total over every clock reading. A time field that two digits
// cannot show gives asterisks.
DateText date_text_from(const platform::LocalTime& clock);
TimeText time_text_from(const platform::LocalTime& clock);

// Both texts of the stamp, from one reading of the local clock: two readings
// could fall on either side of midnight and name an instant a day away.
struct Stamp {
  DateText date;
  TimeText time;
};
using ClockReading = platform::LocalTime (*)();
Stamp make_stamp(ClockReading read_clock = platform::local_time);

}  // namespace run
