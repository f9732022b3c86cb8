#include "run/stamp.h"

#include <gtest/gtest.h>

#include <string>

namespace run {
namespace {

std::string text(const auto& chars) {
  return std::string(chars.begin(), chars.end());
}

platform::LocalTime at(int year, int month, int day, int hour, int minute, int second) {
  return platform::LocalTime{static_cast<std::int16_t>(year),   static_cast<std::int16_t>(month),
                             static_cast<std::int16_t>(day),    static_cast<std::int16_t>(hour),
                             static_cast<std::int16_t>(minute), static_cast<std::int16_t>(second)};
}

TEST(Stamp, DateAndTimeTexts) {
  struct Case {
    platform::LocalTime clock;
    std::string date;
    std::string time;
  };
  const Case cases[] = {
      {at(2024, 3, 5, 9, 7, 5), "2024-03-05", "09:07:05"},
      {at(2024, 10, 10, 0, 0, 0), "2024-10-10", "00:00:00"},
      {at(2024, 12, 31, 23, 59, 59), "2024-12-31", "23:59:59"},
      {at(999, 1, 2, 10, 9, 10), "999-01-02 ", "10:09:10"},     // short year: blank-filled
      {at(10000, 12, 31, 12, 0, 0), "10000-12-3", "12:00:00"},  // long year: cut after 10
      {at(-45, 3, 15, 6, 0, 0), "45-03-15  ", "06:00:00"},      // the year has no sign
      {at(-32768, 1, 1, 0, 0, 0), "32768-01-0", "00:00:00"},    // its largest magnitude
      // Each field at 9, the largest value padded with a "0", and at 10, the
      // smallest that is not; the other fields stay at 11.
      {at(2024, 9, 11, 11, 11, 11), "2024-09-11", "11:11:11"},
      {at(2024, 10, 11, 11, 11, 11), "2024-10-11", "11:11:11"},
      {at(2024, 11, 9, 11, 11, 11), "2024-11-09", "11:11:11"},
      {at(2024, 11, 10, 11, 11, 11), "2024-11-10", "11:11:11"},
      {at(2024, 11, 11, 9, 11, 11), "2024-11-11", "09:11:11"},
      {at(2024, 11, 11, 10, 11, 11), "2024-11-11", "10:11:11"},
      {at(2024, 11, 11, 11, 9, 11), "2024-11-11", "11:09:11"},
      {at(2024, 11, 11, 11, 10, 11), "2024-11-11", "11:10:11"},
      {at(2024, 11, 11, 11, 11, 9), "2024-11-11", "11:11:09"},
      {at(2024, 11, 11, 11, 11, 10), "2024-11-11", "11:11:10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(date_text_from(c.clock)), c.date) << c.time;
    EXPECT_EQ(text(time_text_from(c.clock)), c.time) << c.date;
  }
}

TEST(Stamp, ClockValuesThatDoNotFitShowAsterisks) {
  EXPECT_EQ(text(time_text_from(at(2024, 1, 1, 100, -1, 5))), "**:0*:05");
  // Each field at the edges of what two digits show, and past them.
  struct Case {
    int value;
    std::string field;
  };
  const Case cases[] = {{0, "00"},  {99, "99"},  {100, "**"},    {32767, "**"},
                        {-9, "0*"}, {-10, "0*"}, {-32768, "0*"}, {-1, "0*"}};
  for (const Case& c : cases) {
    EXPECT_EQ(text(time_text_from(at(2024, 1, 1, c.value, 11, 11))), c.field + ":11:11") << c.value;
    EXPECT_EQ(text(time_text_from(at(2024, 1, 1, 11, c.value, 11))), "11:" + c.field + ":11")
        << c.value;
    EXPECT_EQ(text(time_text_from(at(2024, 1, 1, 11, 11, c.value))), "11:11:" + c.field) << c.value;
  }
}

// A clock whose readings cross midnight: 2026-12-14 23:59:59.999999 and then
// 2026-12-15 00:00:00.000001 (the fields below the second are not read).
int readings = 0;
platform::LocalTime clock_across_midnight() {
  return readings++ == 0 ? at(2026, 12, 14, 23, 59, 59) : at(2026, 12, 15, 0, 0, 0);
}

TEST(Stamp, OneReadingGivesDateAndTime) {
  readings = 0;
  const Stamp stamp = make_stamp(clock_across_midnight);
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(text(stamp.date) + " " + text(stamp.time), "2026-12-14 23:59:59");
  // The next stamp is wholly of the new day, never a mixture of the two.
  const Stamp later = make_stamp(clock_across_midnight);
  EXPECT_EQ(text(later.date) + " " + text(later.time), "2026-12-15 00:00:00");
}

}  // namespace
}  // namespace run
