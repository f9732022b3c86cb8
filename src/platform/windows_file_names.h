// Names that Windows would not take for an ordinary file of that name, told
// apart before anything is opened. OS-free, so that the rules are tested
// anywhere (and hold under wine, which knows neither of them).
//
// A colon: outside a drive letter's place ("C:"), NTFS reads it as a stream
// of another file, so "Grupa A:B   .rez" would become the hidden stream
// "B   .rez" of a file "Grupa A", which no one finds.
//
// A device: Windows takes the last part of a name for a device when the text
// before its first period or colon, without trailing blanks, is one of the old
// device names, in any case: "sub\NUL  .rez" is the null device and
// "sub\COM1.rez" a serial port. A bare device name, without a folder or
// drive before it, is what the program itself opens for the null device and
// the console, and is left alone.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace platform {

enum class WindowsNameFault { none, stray_colon, device };

namespace windows_names {

constexpr bool is_separator(char c) {
  return c == '\\' || c == '/';
}

constexpr bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// "\\?\" and "\\.\" put the drive letter four characters further on.
constexpr std::size_t prefix_length(std::string_view name) {
  if (name.size() >= 4 && is_separator(name[0]) && is_separator(name[1]) &&
      (name[2] == '?' || name[2] == '.') && is_separator(name[3])) {
    return 4;
  }
  return 0;
}

// Where a drive letter's colon may stand, or npos.
constexpr std::size_t drive_colon(std::string_view name) {
  const std::size_t start = prefix_length(name);
  if (name.size() > start + 1 && is_ascii_letter(name[start]) && name[start + 1] == ':') {
    return start + 1;
  }
  return std::string_view::npos;
}

constexpr bool equal_ignoring_case(std::string_view text, std::string_view upper_name) {
  if (text.size() != upper_name.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (upper(text[i]) != upper_name[i]) return false;
  }
  return true;
}

constexpr bool is_device_stem(std::string_view stem) {
  constexpr std::array<std::string_view, 4> kPlain{"NUL", "AUX", "CON", "PRN"};
  for (const std::string_view device : kPlain) {
    if (equal_ignoring_case(stem, device)) return true;
  }
  // COM1-COM9 and LPT1-LPT9.
  if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9') {
    const std::string_view letters = stem.substr(0, 3);
    return equal_ignoring_case(letters, "COM") || equal_ignoring_case(letters, "LPT");
  }
  return false;
}

}  // namespace windows_names

// What Windows would make of `name` (as handed to the system) other than the
// file it names, or `none`.
constexpr WindowsNameFault windows_name_fault(std::string_view name) {
  using namespace windows_names;
  const std::size_t drive = drive_colon(name);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i != drive) return WindowsNameFault::stray_colon;
  }
  std::size_t last_part = drive == std::string_view::npos ? 0 : drive + 1;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (is_separator(name[i])) last_part = i + 1;
  }
  if (last_part == 0) return WindowsNameFault::none;
  std::string_view stem = name.substr(last_part);
  stem = stem.substr(0, stem.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  return is_device_stem(stem) ? WindowsNameFault::device : WindowsNameFault::none;
}

}  // namespace platform
