// Letters typed at a real Windows console, under wine: wine's console takes
// the terminal's UTF-8 and hands the program bytes in the console's code page
// (852 for a Romanian locale), while file names are made in the ANSI code page
// (1250). The group code must name its file with the letters typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program.h"
#include "terminal_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRomanian = "ro_RO.UTF-8";

TEST(WindowsConsoleInput, TypedLettersNameTheFile) {
  if (program_kind() != ProgramKind::windows)
    GTEST_SKIP() << "Windows console code pages, under wine";
  if (!locale_available(kRomanian)) {
    if (every_tool_required()) FAIL() << "needs the " << kRomanian << " locale (locales-all)";
    GTEST_SKIP() << "skipped: needs the " << kRomanian << " locale (apt-get install locales-all)";
  }
  struct Case {
    std::string typed;  // UTF-8 at the terminal
    std::string group;  // the file name's group code, UTF-8 on disk
  };
  const Case cases[] = {
      {"M\u01021", "M\u01021   "},                      // MĂ1: 852 C6, 1250 C3 (not Ć)
      {"\u00C2\u00CE\u0162", "\u00C2\u00CE\u0162   "},  // ÂÎŢ
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    TerminalSession session(
        {.environment = {{"LANG", kRomanian}, {"LC_ALL", kRomanian}}, .directory = dir.path()});
    ASSERT_TRUE(session.started());
    // wine's console draws the prompt's last blank as a cursor move.
    ASSERT_TRUE(session.wait_for_output(" Grupa:", 60)) << session.finish(5).out;
    ASSERT_TRUE(session.wait_until_waiting());
    session.type(c.typed + "\r");
    ASSERT_TRUE(session.wait_for_output("Numar de studenti in grupa:", 60))
        << ::testing::PrintToString(session.finish(5).out);
    ASSERT_TRUE(session.wait_until_waiting());
    session.type("3\r");
    const RunResult run = session.finish(60);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    const fs::path file = dir / ("Numere de ordine - Grupa " + c.group + ".rez");
    EXPECT_TRUE(fs::exists(file)) << "files: " << [&dir] {
      std::string names;
      for (const auto& entry : fs::directory_iterator(dir.path())) {
        names += entry.path().filename().string() + "|";
      }
      return names;
    }();
    if (fs::exists(file)) {
      EXPECT_EQ(fs::file_size(file), 88u + 29 * 3);
    }
  }
}

// On a Western Windows (console code page 437 here, as on an English one, or
// 850; ANSI 1252) the letters the console's code page lacks never reach the
// program: the console hands over its best-fit look-alike (a for a-breve, T
// for T-cedilla), and the file is named with that; a letter with none arrives
// as "?", a name the system refuses (43).
TEST(WindowsConsoleInput, WesternConsoleHandsOverLookAlikes) {
  if (program_kind() != ProgramKind::windows)
    GTEST_SKIP() << "Windows console code pages, under wine";
  constexpr const char* kEnglish = "en_US.UTF-8";
  if (!locale_available(kEnglish)) {
    if (every_tool_required()) FAIL() << "needs the " << kEnglish << " locale (locales-all)";
    GTEST_SKIP() << "skipped: needs the " << kEnglish << " locale (apt-get install locales-all)";
  }
  struct Case {
    std::string typed;  // UTF-8 at the terminal
    int status;
    std::string group;  // the file name's group code, when one is written
  };
  const Case cases[] = {
      {"M\u01021", 0, "MA1   "},      // MĂ1
      {"M\u01031", 0, "Ma1   "},      // Mă1
      {"\u0162\u00CE", 0, "TI    "},  // ŢÎ: 437 has neither (850 has Î)
      {"\u0218A", 43, ""},            // ȘA: no look-alike
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    TerminalSession session(
        {.environment = {{"LANG", kEnglish}, {"LC_ALL", kEnglish}}, .directory = dir.path()});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_output(" Grupa:", 60)) << session.finish(5).out;
    ASSERT_TRUE(session.wait_until_waiting());
    session.type(c.typed + "\r");
    ASSERT_TRUE(session.wait_for_output("Numar de studenti in grupa:", 60))
        << ::testing::PrintToString(session.finish(5).out);
    ASSERT_TRUE(session.wait_until_waiting());
    session.type("3\r");
    const RunResult run = session.finish(60);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    std::string names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      names += entry.path().filename().string() + "|";
    }
    if (c.group.empty()) {
      EXPECT_TRUE(names.empty()) << names;
    } else {
      EXPECT_EQ(names, "Numere de ordine - Grupa " + c.group + ".rez|");
    }
  }
}

}  // namespace
}  // namespace e2e
