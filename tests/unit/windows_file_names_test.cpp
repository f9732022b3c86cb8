#include "platform/windows_file_names.h"

#include <gtest/gtest.h>

#include <string>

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

// The checks are constant expressions, usable wherever a name is known early.
static_assert(windows_name_fault("a\\NUL.rez") == WindowsNameFault::device);
static_assert(windows_name_fault("ab:c") == WindowsNameFault::stray_colon);
static_assert(windows_name_fault("a:b") == WindowsNameFault::none);  // b on drive A

}  // namespace
}  // namespace platform
