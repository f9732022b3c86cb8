// Where a text value is cut to the length of its field.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

namespace utf8 {

// The length of the well-formed UTF-8 character that starts at `at`, or 0
// when the bytes there are not one (a stray continuation byte, an overlong
// form, a surrogate, a value above 10FFFF hex, a character cut short).
constexpr std::size_t character_length(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing above 10FFFF hex
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

constexpr bool is_well_formed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = character_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace utf8

// How many bytes of `value` a field of `field_length` bytes keeps. A value
// that fits is kept whole, and a longer one is cut after field_length bytes,
// except that a value written in UTF-8 (well-formed as a whole) is cut before
// a character the cut would split: a file name or a header must not end in
// half a letter. Any other bytes (a single-byte code page, say) are cut by
// bytes, since nothing tells where their characters end.
constexpr std::size_t kept_length(std::string_view value, std::size_t field_length) {
  if (value.size() <= field_length) return value.size();
  std::size_t kept = field_length;
  if (!utf8::is_well_formed(value)) return kept;
  // In well-formed UTF-8 a continuation byte (10xxxxxx) is never the first
  // byte of a character.
  while (kept > 0 && (static_cast<unsigned char>(value[kept]) & 0xC0) == 0x80) --kept;
  return kept;
}

}  // namespace text
