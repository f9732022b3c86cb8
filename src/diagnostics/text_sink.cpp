/*
 * Formats text into a fixed region of memory. Every character goes through put(char), which stores
 * it only below capacity but always counts it, so needed() gives the full length even when the
 * text is cut short. The number writers build their digits backwards in small local arrays, then
 * emit them forwards.
 */
#include "diagnostics/text_sink.h"

namespace diagnostics {

void TextSink::put(char c) {
  // With capacity 0, data_ is never touched, so the measuring pass can pass nullptr.
  if (needed_ < capacity_) data_[needed_] = c;
  ++needed_;
}

void TextSink::put(std::string_view text) {
  for (const char c : text) put(c);
}

void TextSink::put_decimal(std::int64_t value) {
  char digits[24];
  std::size_t count = 0;
  // Works on the magnitude as unsigned, so that the most negative value has one.
  std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  // A do-while loop, so that 0 still gives the digit "0".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) put('-');
  while (count > 0) put(digits[--count]);
}

void TextSink::put_hex(std::uint64_t value, std::size_t min_digits, bool upper_case) {
  const char* symbols = upper_case ? "0123456789ABCDEF" : "0123456789abcdef";
  // 16 hex digits are enough for 64 bits.
  char digits[16];
  std::size_t count = 0;
  do {
    digits[count++] = symbols[value & 0xF];
    value >>= 4;
  } while (value != 0);
  // Zeros go in front, and a longer value is never cut: put_hex(0x1A, 4, true) gives "001A".
  for (std::size_t pad = count; pad < min_digits; ++pad) put('0');
  while (count > 0) put(digits[--count]);
}

void TextSink::put_left(std::string_view text, std::size_t width) {
  // Text longer than the width is cut: "Routine" in width 5 gives "Routi".
  const std::string_view shown = text.substr(0, width);
  put(shown);
  for (std::size_t pad = shown.size(); pad < width; ++pad) put(' ');
}

void TextSink::put_right(std::string_view text, std::size_t width) {
  const std::string_view shown = text.substr(0, width);
  for (std::size_t pad = shown.size(); pad < width; ++pad) put(' ');
  put(shown);
}

}  // namespace diagnostics
