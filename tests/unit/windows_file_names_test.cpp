#include "platform/windows_file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(WindowsFileNames, WhatWindowsWouldTakeForSomethingElse) {
  using Fault = WindowsNameFault;
  struct Case {
    std::string name;
    Fault fault;
  };
  const Case cases[] = {
      // Ordinary result-file names, relative and absolute.
      {"Numere de ordine - Grupa X1    .rez", Fault::none},
      {"C:\\Users\\Ana\\Documents\\Numere de ordine - Grupa MI11  .rez", Fault::none},
      {"c:/exam/Numere de ordine - Grupa X1    .rez", Fault::none},
      {"\\\\server\\share\\Numere de ordine - Grupa X1    .rez", Fault::none},
      {"\\\\?\\C:\\exam\\a.rez", Fault::none},
      {"\\\\.\\C:\\exam\\a.rez", Fault::none},                  // the device namespace's prefix
      {"Numere de ordine - Grupa a\\b     .rez", Fault::none},  // a folder: the system's 29
      // A colon anywhere but after a drive letter.
      {"Numere de ordine - Grupa A:B   .rez", Fault::stray_colon},
      {"C:\\exam\\Numere de ordine - Grupa A:B   .rez", Fault::stray_colon},
      {"Numere de ordine - Grupa :     .rez", Fault::stray_colon},
      {"out.txt:hidden", Fault::stray_colon},
      {"C:\\exam\\C:x", Fault::stray_colon},
      {"1:\\exam\\out.txt", Fault::stray_colon},  // not a drive letter
      {":", Fault::stray_colon},
      {"\\\\?\\C:\\exam\\a:b", Fault::stray_colon},
      {"\\\\.\\C:\\exam\\a:b", Fault::stray_colon},
      // The last part a device, before the first period, trailing blanks dropped.
      {"Numere de ordine - Grupa \\NUL  .rez", Fault::device},
      {"Numere de ordine - Grupa /NUL  .rez", Fault::device},
      {"Numere de ordine - Grupa \\AUX  .rez", Fault::device},
      {"Numere de ordine - Grupa \\com1 .rez", Fault::device},
      {"Numere de ordine - Grupa \\Lpt9 .rez", Fault::device},
      // The superscript digits count as digits (a narrow name is read one
      // byte a character, ISO 8859-1: B9, B2, B3 are the superscripts 1, 2, 3).
      {"Numere de ordine - Grupa \\COM\xB9 .rez", Fault::device},
      {"Numere de ordine - Grupa /com\xB2 .rez", Fault::device},
      {"Numere de ordine - Grupa \\LPT\xB3 .rez", Fault::device},
      {"C:\\exam\\lpt\xB9.txt", Fault::device},
      {"Numere de ordine - Grupa \\PRN.x .rez", Fault::device},
      {"Numere de ordine - Grupa \\con. .rez", Fault::device},
      {"C:\\exam\\nul", Fault::device},
      {"C:NUL.txt", Fault::device},
      {"\\\\.\\COM1", Fault::device},
      // Near misses: not a device.
      {"Numere de ordine - Grupa \\NUL1 .rez", Fault::none},
      {"Numere de ordine - Grupa \\COM0 .rez", Fault::none},
      {"Numere de ordine - Grupa \\COM  .rez", Fault::none},
      {"Numere de ordine - Grupa \\LPT10.rez", Fault::none},
      {"Numere de ordine - Grupa \\COM\xBC .rez", Fault::none},  // a fraction, not a digit
      {"Numere de ordine - Grupa \\NUL\xB9 .rez", Fault::none},
      {"Numere de ordine - Grupa \\xNUL .rez", Fault::none},
      {"Numere de ordine - Grupa \\ NUL .rez", Fault::none},      // a leading blank stays
      {"Numere de ordine - Grupa NUL   .rez", Fault::none},       // inside the name
      {"NUL\\Numere de ordine - Grupa X1    .rez", Fault::none},  // a folder part
      // Bare names the program opens itself: the null device and the console.
      {"NUL", Fault::none},
      {"CONIN$", Fault::none},
      {"CONOUT$", Fault::none},
      {"", Fault::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_name_fault(c.name), c.fault) << '"' << c.name << '"';
  }
}

// What the system reads in a name it is handed is UTF-16: the same rules,
// for characters that no single byte holds.
TEST(WindowsFileNames, RulesReadUtf16Names) {
  using Fault = WindowsNameFault;
  struct Case {
    std::u16string name;
    Fault fault;
  };
  const Case cases[] = {
      {u"Numere de ordine - Grupa \\COM\u00B9 .rez", Fault::device},
      {u"Numere de ordine - Grupa \\lpt\u00B3 .rez", Fault::device},
      {u"Numere de ordine - Grupa \\COM\u2079 .rez", Fault::none},  // superscript 9: no port
      {u"Numere de ordine - Grupa \\NUL\u0103 .rez", Fault::none},  // NUL and a-breve
      {u"Numere de ordine - Grupa \u0102:B  .rez", Fault::stray_colon},
      {u"\u0102:\\exam\\a.rez", Fault::stray_colon},  // no drive letter
      {u"Numere de ordine - Grupa \u0102\u0219   .rez", Fault::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_name_fault(c.name), c.fault) << testing::PrintToString(c.name);
  }
}

// Windows folds "a\.." away as text, where POSIX looks "a" up first: the
// folders that a ".." leaves behind, which must exist all the same.
TEST(WindowsFileNames, FoldersThatAParentStepLeavesBehind) {
  struct Case {
    std::string name;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {"Numere de ordine - Grupa /../x .rez", {"Numere de ordine - Grupa "}},
      {"Numere de ordine - Grupa \\..\\  .rez", {"Numere de ordine - Grupa "}},
      {"C:\\exam\\Numere de ordine - Grupa /../x .rez", {"C:\\exam\\Numere de ordine - Grupa "}},
      {"a/b/../../c", {"a/b", "a/b/.."}},
      {"x/./../y", {"x/."}},
      {"a/..", {"a"}},
      {"../../x", {".."}},
      {"C:\\exam\\..\\x", {"C:\\exam"}},
      // Nothing left behind: no parent step, one at the start, one past the root.
      {"Numere de ordine - Grupa X1    .rez", {}},
      {"Numere de ordine - Grupa a\\b     .rez", {}},
      {"..\\x", {}},
      {"\\..\\x", {}},
      {"a/.../b", {}},
      {"a/..b/c", {}},
      {"a/b../c", {}},
      // "\\?\" hands the name to the file system unfolded.
      {"\\\\?\\C:\\a\\..\\b", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> folders;
    for (const std::size_t length : folders_left_by_parent_steps(c.name)) {
      folders.push_back(c.name.substr(0, length));
    }
    EXPECT_EQ(folders, c.folders) << '"' << c.name << '"';
  }
}

// The checks are constant expressions, usable wherever a name is known early.
static_assert(windows_name_fault("a\\NUL.rez") == WindowsNameFault::device);
static_assert(windows_name_fault("ab:c") == WindowsNameFault::stray_colon);
static_assert(windows_name_fault("a:b") == WindowsNameFault::none);  // b on drive A
static_assert(windows_name_fault(u"a\\COM\u00B2.rez") == WindowsNameFault::device);

}  // namespace
}  // namespace platform
