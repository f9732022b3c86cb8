#include "run/stamp.h"

#include <algorithm>
#include <cstdint>

namespace run {

namespace {

// Writes the decimal digits of `value` (no sign) at `out`; returns the end.
char* put_digits(char* out, std::uint32_t value) {
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// Month and day: below 10 a "0" and the digit, otherwise the value as it is
// (a sign too, should a clock ever give a negative one).
char* put_date_field(char* out, std::int16_t value) {
  if (value >= 0 && value < 10) *out++ = '0';
  if (value < 0) *out++ = '-';
  return put_digits(out, static_cast<std::uint32_t>(value < 0 ? -value : value));
}

// Hour, minute and second: two digits. Below 10 the value takes the one column
// after a "0", so a negative one, which one column cannot show, gives "0*";
// above 99 the two columns show "**".
void put_clock_field(char* out, std::int16_t value) {
  if (value >= 0 && value < 100) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return;
  }
  out[0] = value < 0 ? '0' : '*';
  out[1] = '*';
}

}  // namespace

DateText date_text_from(const platform::LocalTime& clock) {
  // Space for the longest joining: a five-digit year and two signed fields.
  char joined[5 + 1 + 6 + 1 + 6];
  const std::int32_t year = clock.year;
  // The year is written without sign.
  char* end = put_digits(joined, static_cast<std::uint32_t>(year < 0 ? -year : year));
  *end++ = '-';
  end = put_date_field(end, clock.month);
  *end++ = '-';
  end = put_date_field(end, clock.day);
  DateText text;
  text.fill(' ');
  std::copy(joined, std::min(end, joined + text.size()), text.begin());
  return text;
}

TimeText time_text_from(const platform::LocalTime& clock) {
  TimeText text;
  text[2] = ':';
  text[5] = ':';
  put_clock_field(&text[0], clock.hour);
  put_clock_field(&text[3], clock.minute);
  put_clock_field(&text[6], clock.second);
  return text;
}

Stamp make_stamp(ClockReading read_clock) {
  const platform::LocalTime now = read_clock();
  return {date_text_from(now), time_text_from(now)};
}

}  // namespace run
