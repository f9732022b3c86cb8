#include "platform/internal/calendar_fields.h"

#include <gtest/gtest.h>

#include <ctime>

namespace platform {
namespace {

// std::tm counts years from 1900 and months from 0; the stamp writes both as
// people read them.
TEST(CalendarFields, YearInFullAndMonthFromOne) {
  struct Case {
    int tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec;
    LocalTime expected;
  };
  const Case cases[] = {
      {126, 0, 1, 0, 0, 0, {2026, 1, 1, 0, 0, 0}},
      {99, 11, 31, 23, 59, 59, {1999, 12, 31, 23, 59, 59}},
      {138, 0, 19, 3, 14, 8, {2038, 1, 19, 3, 14, 8}},      // past the 32-bit seconds
      {124, 1, 29, 12, 30, 60, {2024, 2, 29, 12, 30, 60}},  // a leap day and a leap second
  };
  for (const Case& c : cases) {
    std::tm fields{};
    fields.tm_year = c.tm_year;
    fields.tm_mon = c.tm_mon;
    fields.tm_mday = c.tm_mday;
    fields.tm_hour = c.tm_hour;
    fields.tm_min = c.tm_min;
    fields.tm_sec = c.tm_sec;
    const LocalTime got = local_time_of(fields);
    SCOPED_TRACE(testing::Message()
                 << c.expected.year << '-' << c.expected.month << '-' << c.expected.day);
    EXPECT_EQ(got.year, c.expected.year);
    EXPECT_EQ(got.month, c.expected.month);
    EXPECT_EQ(got.day, c.expected.day);
    EXPECT_EQ(got.hour, c.expected.hour);
    EXPECT_EQ(got.minute, c.expected.minute);
    EXPECT_EQ(got.second, c.expected.second);
  }
}

}  // namespace
}  // namespace platform
