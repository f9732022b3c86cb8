#include "run/stamp.h"

#include <algorithm>
#include <cstdint>

#include "text/record_image.h"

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

// Hour, minute and second: below 10 a "0" and the one-digit layout, otherwise
// the two-digit layout. Both go through the record writer so that a value that
// does not fit shows as asterisks. Each target is exactly as wide as its
// layout's one field, so the record overflow the writer reports cannot occur.
void put_clock_field(char* target, std::int16_t value) {
  if (value < 10) {
    target[0] = '0';
    static_cast<void>(
        text::write_into_text({target + 1, 1}, text::kOneDigitLayout, text::Item::integer(value)));
    return;
  }
  static_cast<void>(
      text::write_into_text({target, 2}, text::kTwoDigitLayout, text::Item::integer(value)));
}

}  // namespace

DateText date_text_from(const platform::LocalTime& clock) {
  // Room for the longest joining: a five-digit year and two signed fields.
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
