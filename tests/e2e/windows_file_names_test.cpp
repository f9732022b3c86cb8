// Names that Windows takes for something other than the result file: a colon
// (an NTFS stream of another file) and a device in the last part (NUL, AUX,
// COM1...). The Windows program refuses them with 43 before it opens
// anything, also under wine, which would create an ordinary file of that name.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "expected_text.h"
#include "program.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kRefused =
    stream_failure_head(43, "file name specification error", kResultFileUnit);

TEST(WindowsFileNames, ColonAndDeviceNamesAreRefusedBeforeAnythingIsOpened) {
  if (program_kind() != ProgramKind::windows)
    GTEST_SKIP() << "Windows file-name rules; the native program uses POSIX's";
  struct Case {
    std::string answers;
    std::string shown;  // how the refused name ends in the diagnostic
  };
  const Case cases[] = {
      {"A:B\n3\n", "Numere de ordine - Grupa A:B   .rez"},
      {"'\\NUL'\n3\n", "NUL"},
      {"'/NUL'\n3\n", "NUL"},
      {"'\\AUX'\n3\n", "AUX"},
      {"'\\com1'\n3\n", "com1"},
      {"'\\PRN.x'\n3\n", "PRN"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult run = run_program({.input = c.answers, .directory = dir.path()});
    EXPECT_TRUE(run.exited) << c.answers;
    EXPECT_EQ(run.status, 43) << c.answers;
    EXPECT_EQ(run.out, kPrompts) << c.answers;
    EXPECT_EQ(run.err.substr(0, kRefused.size()), kRefused) << c.answers << run.err;
    const std::string line = run.err.substr(0, run.err.find("\r\n"));
    EXPECT_NE(line.find(c.shown), std::string::npos) << c.answers << line;
    EXPECT_TRUE(fs::is_empty(dir.path())) << c.answers;
  }
}

TEST(WindowsFileNames, ConsoleFileNamesFollowTheSameRules) {
  if (program_kind() != ProgramKind::windows)
    GTEST_SKIP() << "Windows file-name rules; the native program uses POSIX's";
  const std::string refused =
      stream_failure_head(43, "file name specification error", kConsoleOutputUnit);
  for (const std::string name : {"out.txt:hidden", "logs\\NUL", "C:AUX.txt"}) {
    TempDir dir;
    fs::create_directory(dir / "logs");
    const RunResult run = run_program(
        {.input = "X1\n3\n", .environment = {{"FOR_PRINT", name}}, .directory = dir.path()});
    EXPECT_EQ(run.status, 43) << name;
    EXPECT_EQ(run.err.substr(0, refused.size()), refused) << name << run.err;
    // Refused before the group code was even asked for: nothing else exists.
    EXPECT_FALSE(fs::exists(dir / result_file_name("X1"))) << name;
    EXPECT_TRUE(fs::is_empty(dir / "logs")) << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << name;
  }
}

// The superscript digits 1, 2 and 3 (bytes B9, B2 and B3 in code page 1252,
// the ANSI code page of an English system) make ports too.
TEST(WindowsFileNames, SuperscriptPortNamesAreRefused) {
  if (program_kind() != ProgramKind::windows)
    GTEST_SKIP() << "Windows file-name rules; the native program uses POSIX's";
  const char* const locale = "en_US.UTF-8";  // ANSI code page 1252 under wine
  if (!locale_available(locale)) {
    GTEST_SKIP() << "skipped: needs the " << locale << " locale (apt-get install locales-all)";
  }
  for (const std::string code : {"\\COM\xB9", "/com\xB2", "\\LPT\xB3", "/lpt\xB9.x"}) {
    TempDir dir;
    const RunResult run = run_program({.input = "'" + code + "'\n3\n",
                                       .environment = {{"LANG", locale}, {"LC_ALL", locale}},
                                       .directory = dir.path()});
    EXPECT_EQ(run.status, 43) << code << run.err;
    EXPECT_EQ(run.err.substr(0, kRefused.size()), kRefused) << code << run.err;
    EXPECT_TRUE(fs::is_empty(dir.path())) << code;
  }
}

TEST(WindowsFileNames, FolderInTheGroupCodeStillNeedsTheFolder) {
  if (program_kind() != ProgramKind::windows)
    GTEST_SKIP() << "Windows file-name rules; the native program uses POSIX's";
  for (const std::string code : {"a\\b", "a/b"}) {
    TempDir dir;
    const RunResult missing =
        run_program({.input = "'" + code + "'\n3\n", .directory = dir.path()});
    EXPECT_EQ(missing.status, 29) << code;
    EXPECT_TRUE(fs::is_empty(dir.path())) << code;
    // The folder is the first part of the name, "Numere de ordine - Grupa a".
    fs::create_directory(dir / "Numere de ordine - Grupa a");
    const RunResult found = run_program({.input = "'" + code + "'\n3\n", .directory = dir.path()});
    EXPECT_EQ(found.status, 0) << code << found.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "Numere de ordine - Grupa a" / "b   .rez")) << code;
  }
}

}  // namespace
}  // namespace e2e
