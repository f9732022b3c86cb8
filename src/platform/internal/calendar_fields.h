// The C library's broken-down time as the stamp reads it: the year in full,
// the month counted from 1. OS-free: the POSIX clock fills the std::tm and
// hands it here (the wasm clock asks its host for the fields instead). For
// the implementations alone, and the unit test of the rule.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/clock.h"

namespace platform {

inline LocalTime local_time_of(const std::tm& fields) {
  return LocalTime{static_cast<std::int16_t>(fields.tm_year + 1900),
                   static_cast<std::int16_t>(fields.tm_mon + 1),
                   static_cast<std::int16_t>(fields.tm_mday),
                   static_cast<std::int16_t>(fields.tm_hour),
                   static_cast<std::int16_t>(fields.tm_min),
                   static_cast<std::int16_t>(fields.tm_sec)};
}

}  // namespace platform
