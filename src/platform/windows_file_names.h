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
// "sub\COM1.rez" a serial port; the superscript digits 1, 2 and 3 (U+00B9,
// U+00B2, U+00B3) count as digits there. A bare device name, without a folder or
// drive before it, is what the program itself opens for the null device and
// the console, and is left alone.
//
// A parent step: Windows folds "a\.." away as text before it looks anything
// up, so "Grupa /../x .rez" is "x .rez" beside the program even when there is
// no folder "Grupa ". The folders that a ".." leaves behind are listed here,
// so that they can be required as POSIX requires them.
//
// The system reads a name as UTF-16; the rules take that form or a narrow
// one, read one byte a character (ISO 8859-1, as the tests write names).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

enum class WindowsNameFault { none, stray_colon, device };

namespace windows_names {

// A code unit as the character it stands for.
constexpr char32_t character(char unit) {
  return static_cast<unsigned char>(unit);
}
constexpr char32_t character(char16_t unit) {
  return unit;
}

template <typename Unit>
constexpr bool is_separator(Unit unit) {
  return character(unit) == U'\\' || character(unit) == U'/';
}

template <typename Unit>
constexpr bool is_ascii_letter(Unit unit) {
  const char32_t c = character(unit);
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

constexpr char32_t upper(char32_t c) {
  return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

// "\\?\" and "\\.\" put the drive letter four characters further on.
template <typename Unit>
constexpr std::size_t prefix_length(std::basic_string_view<Unit> name) {
  if (name.size() >= 4 && is_separator(name[0]) && is_separator(name[1]) &&
      (character(name[2]) == U'?' || character(name[2]) == U'.') && is_separator(name[3])) {
    return 4;
  }
  return 0;
}

// Where a drive letter's colon may stand, or npos.
template <typename Unit>
constexpr std::size_t drive_colon(std::basic_string_view<Unit> name) {
  const std::size_t start = prefix_length(name);
  if (name.size() > start + 1 && is_ascii_letter(name[start]) &&
      character(name[start + 1]) == U':') {
    return start + 1;
  }
  return std::basic_string_view<Unit>::npos;
}

template <typename Unit>
constexpr bool equal_ignoring_case(std::basic_string_view<Unit> text,
                                   std::u32string_view upper_name) {
  if (text.size() != upper_name.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (upper(character(text[i])) != upper_name[i]) return false;
  }
  return true;
}

// 1-9 and the superscripts 1, 2, 3.
constexpr bool is_port_digit(char32_t c) {
  return (c >= U'1' && c <= U'9') || c == U'\u00B9' || c == U'\u00B2' || c == U'\u00B3';
}

template <typename Unit>
constexpr bool is_device_stem(std::basic_string_view<Unit> stem) {
  constexpr std::array<std::u32string_view, 4> kPlain{U"NUL", U"AUX", U"CON", U"PRN"};
  for (const std::u32string_view device : kPlain) {
    if (equal_ignoring_case(stem, device)) return true;
  }
  // COM1-COM9 and LPT1-LPT9.
  if (stem.size() == 4 && is_port_digit(character(stem[3]))) {
    const std::basic_string_view<Unit> letters = stem.substr(0, 3);
    return equal_ignoring_case(letters, U"COM") || equal_ignoring_case(letters, U"LPT");
  }
  return false;
}

template <typename Unit>
constexpr WindowsNameFault name_fault(std::basic_string_view<Unit> name) {
  const std::size_t drive = drive_colon(name);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (character(name[i]) == U':' && i != drive) return WindowsNameFault::stray_colon;
  }
  std::size_t last_part = drive == std::basic_string_view<Unit>::npos ? 0 : drive + 1;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (is_separator(name[i])) last_part = i + 1;
  }
  if (last_part == 0) return WindowsNameFault::none;
  std::basic_string_view<Unit> stem = name.substr(last_part);
  for (std::size_t i = 0; i < stem.size(); ++i) {
    if (character(stem[i]) == U'.') {
      stem = stem.substr(0, i);
      break;
    }
  }
  while (!stem.empty() && character(stem.back()) == U' ') stem.remove_suffix(1);
  return is_device_stem(stem) ? WindowsNameFault::device : WindowsNameFault::none;
}

template <typename Unit>
std::vector<std::size_t> parent_step_folders(std::basic_string_view<Unit> name) {
  std::vector<std::size_t> folders;
  // "\\?\" hands the rest to the file system as it is: nothing is folded.
  if (prefix_length(name) == 4 && character(name[2]) == U'?') return folders;
  std::size_t part = 0;  // where the current part begins
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !is_separator(name[i])) continue;
    const bool parent_step =
        i - part == 2 && character(name[part]) == U'.' && character(name[part + 1]) == U'.';
    // A ".." at the start steps out of the current folder, one after a lone
    // separator out of the root: both exist.
    if (parent_step && part > 1) folders.push_back(part - 1);
    part = i + 1;
  }
  return folders;
}

}  // namespace windows_names

// What Windows would make of `name` (as handed to the system) other than the
// file it names, or `none`.
constexpr WindowsNameFault windows_name_fault(std::string_view name) {
  return windows_names::name_fault(name);
}
constexpr WindowsNameFault windows_name_fault(std::u16string_view name) {
  return windows_names::name_fault(name);
}

// The lengths of the beginnings of `name` that name a folder which a later
// ".." folds away unseen, in order: each must be an existing folder for the
// name to reach a file as it would on POSIX.
inline std::vector<std::size_t> folders_left_by_parent_steps(std::string_view name) {
  return windows_names::parent_step_folders(name);
}
inline std::vector<std::size_t> folders_left_by_parent_steps(std::u16string_view name) {
  return windows_names::parent_step_folders(name);
}

}  // namespace platform
