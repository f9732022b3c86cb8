// The date and time stamp of the draw, from the local wall clock.
#pragma once

#include <array>

#include "platform/platform.h"

namespace run {

using DateText = std::array<char, 10>;  // yyyy-mm-dd
using TimeText = std::array<char, 8>;   // hh:mm:ss

// Pure forms, for any clock reading.
DateText date_text_from(const platform::LocalTime& clock);
TimeText time_text_from(const platform::LocalTime& clock);

// Each reads the local clock once.
DateText make_date_text();
TimeText make_time_text();

}  // namespace run
