#include "run/stamp.h"

#include <string>

#include "records/record_writer.h"

namespace run {

namespace {

std::string two_digit_decimal(std::int16_t value) {
  std::string text = std::to_string(value);
  if (value >= 0 && value < 10) text.insert(0, "0");
  return text;
}

// Hour, minute and second: below 10 a "0" and the one-digit layout, otherwise
// the two-digit layout. Both go through the record writer so that a value that
// does not fit shows as asterisks.
bool put_clock_field(char* target, std::int16_t value) {
  if (value < 10) {
    target[0] = '0';
    return records::write_into_text({target + 1, 1}, records::kOneDigitLayout,
                                    records::Item::integer(value));
  }
  return records::write_into_text({target, 2}, records::kTwoDigitLayout,
                                  records::Item::integer(value));
}

}  // namespace

DateText date_text_from(const platform::LocalTime& clock) {
  std::string joined = std::to_string(clock.year);
  if (clock.year < 0) joined.erase(0, 1);  // the year is written without sign
  joined += '-' + two_digit_decimal(clock.month) + '-' + two_digit_decimal(clock.day);
  joined.resize(10, ' ');
  DateText text;
  joined.copy(text.data(), text.size());
  return text;
}

std::optional<TimeText> time_text_from(const platform::LocalTime& clock) {
  TimeText text;
  text[2] = ':';
  text[5] = ':';
  if (!put_clock_field(&text[0], clock.hour) || !put_clock_field(&text[3], clock.minute) ||
      !put_clock_field(&text[6], clock.second)) {
    return std::nullopt;
  }
  return text;
}

Stamp make_stamp(ClockReading read_clock) {
  const platform::LocalTime now = read_clock();
  return {date_text_from(now), time_text_from(now)};
}

}  // namespace run
