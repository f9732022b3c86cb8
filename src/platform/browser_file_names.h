// Names that a browser would change when it saves a file under them, told
// apart before anything is opened. The page offers the result file for
// download under its own name; a browser saves it under another one when the
// name holds a character it will not put in a file name (Chromium saves
// "a:b" as "a_b"), so the page would show one name and save another. OS-free,
// so that the rule is tested anywhere.
//
// Refused, anywhere in the name (which is UTF-8), as Chromium was seen to
// change them:
// - the characters Windows refuses in a file name, : * ? " < > | \ and the
//   folder separator /: the page offers only files of its own folder;
// - control characters (U+0000-U+001F, U+007F-U+009F);
// - the invisible characters that format text (Unicode's category Cf): the
//   marks, embeddings and isolates that turn the text's direction (U+061C,
//   U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), which make the name
//   shown read otherwise than its characters go, zero-width spaces and
//   joiners, the soft hyphen, the byte order mark, tags;
// - the code points Unicode keeps out of text (U+FDD0-U+FDEF and the last
//   two of every plane);
// - bytes that are not UTF-8, which the page would show as another character.
// Other characters, unassigned ones too, are saved as they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

enum class BrowserNameFault {
  none,
  reserved_character,
  control_character,
  format_character,
  noncharacter,
  not_utf8
};

namespace browser_names {

// The character that starts at `at` and the bytes it takes, or none when the
// bytes there are no UTF-8 (overlong forms and surrogates included).
struct Decoded {
  char32_t character;
  std::size_t length;
};
constexpr std::optional<Decoded> decode_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return Decoded{lead, 1};
  // The sequences UTF-8 allows: the lead byte's range, its length, the
  // payload bits the lead keeps, and the smallest value of that length.
  struct Form {
    unsigned char first_lead, last_lead;
    std::size_t length;
    unsigned char lead_bits;
    char32_t smallest;
  };
  constexpr Form kForms[] = {
      {0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800}, {0xF0, 0xF4, 4, 0x07, 0x10000}};
  const Form* form = nullptr;
  for (const Form& candidate : kForms) {
    if (lead >= candidate.first_lead && lead <= candidate.last_lead) form = &candidate;
  }
  if (form == nullptr) return std::nullopt;
  const std::size_t length = form->length;
  char32_t value = lead & form->lead_bits;
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return std::nullopt;
    value = (value << 6) | (byte(at + i) & 0x3Fu);
  }
  if (value < form->smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{value, length};
}

// Unicode's format characters (category Cf, Unicode 15), as closed ranges.
struct Range {
  char32_t first, last;
};
inline constexpr Range kFormatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F}};

constexpr BrowserNameFault fault_of(char32_t c) {
  constexpr std::u32string_view kReserved = U":*?\"<>|\\/";
  if (kReserved.find(c) != std::u32string_view::npos) return BrowserNameFault::reserved_character;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return BrowserNameFault::control_character;
  for (const Range& range : kFormatCharacters) {
    if (c >= range.first && c <= range.last) return BrowserNameFault::format_character;
  }
  if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return BrowserNameFault::noncharacter;
  return BrowserNameFault::none;
}

}  // namespace browser_names

// The first reason a browser would save a file under a name other than
// `name`, or `none`.
constexpr BrowserNameFault browser_name_fault(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    const std::optional<browser_names::Decoded> decoded = browser_names::decode_at(name, at);
    if (!decoded) return BrowserNameFault::not_utf8;
    const BrowserNameFault fault = browser_names::fault_of(decoded->character);
    if (fault != BrowserNameFault::none) return fault;
    at += decoded->length;
  }
  return BrowserNameFault::none;
}

}  // namespace platform
