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

// Each reads the local clock once.
DateText make_date_text();
std::optional<TimeText> make_time_text();

}  // namespace run
