// The file opened is the file named: the whole name, resolved by the system
// against its current folder, never a name the program made of it (cut to the
// length diagnostics show, or made absolute by text).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "expected_text.h"
#include "program.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A relative name of 260 characters whose first 256 name another file: a
// folder of 200 characters, then "<51 letters>.txt" and `tail`.
struct LongName {
  std::string folder = std::string(200, 'd');
  std::string cut = folder + "/" + std::string(51, 'n') + ".txt";  // 256 characters
  std::string whole;
  explicit LongName(const std::string& tail) : whole(cut + tail) {}
};

TEST(NamesAsGiven, ReplacementNameLongerThanShownIsNotCut) {
  TempDir dir;
  const LongName name(".new");
  ASSERT_EQ(name.cut.size(), 256u);
  fs::create_directory(dir / name.folder);
  write_file(dir / name.cut, "the teacher's notes\n");

  const RunResult run = run_program(
      {.input = "C1\n3\n", .environment = {{"FOR_PRINT", name.whole}}, .directory = dir.path()});
  ASSERT_TRUE(run.exited);
  // The file the first 256 characters name is never touched.
  EXPECT_EQ(read_file(dir / name.cut), "the teacher's notes\n");
  if (run.status == 0) {
    EXPECT_EQ(read_file(dir / name.whole).size(), kConsoleBytes);
  } else {
    // A system that takes no name so long refuses it before anything is written.
    EXPECT_FALSE(runs_natively()) << run.err;
    EXPECT_EQ(run.status, 43) << run.err;
    EXPECT_FALSE(fs::exists(dir / name.whole));
    EXPECT_FALSE(fs::exists(dir / result_file_name("C1")));
  }

  // Console input named the same way reads only the file named, here missing.
  const LongName missing(".old");
  write_file(dir / missing.cut, "R1\n3\n");
  const RunResult read =
      run_program({.environment = {{"FOR_READ", missing.whole}}, .directory = dir.path()});
  ASSERT_TRUE(read.exited);
  EXPECT_TRUE(read.status == 29 || (!runs_natively() && read.status == 43)) << read.err;
  EXPECT_FALSE(fs::exists(dir / result_file_name("R1")));
}

// A name with a part longer than the system takes is refused before anything
// is created: no file is left under the name cut to the system's length.
TEST(NamesAsGiven, OverLongNameLeavesNoFile) {
  if (program_kind() == ProgramKind::windows) {
    GTEST_SKIP() << "POSIX names; WindowsFileNames holds the Windows rules";
  }
  const std::string name(300, 'p');
  for (const char* variable : {"FOR_PRINT", "FOR_READ"}) {
    SCOPED_TRACE(variable);
    TempDir dir;
    const RunResult run = run_program(
        {.input = "P1\n3\n", .environment = {{variable, name}}, .directory = dir.path()});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 43) << run.err;
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(NamesAsGiven, SymbolicLinkBeforeDotDotIsFollowed) {
  if (!runs_natively()) {
    GTEST_SKIP() << "POSIX symbolic links; Windows itself folds \"..\" in a name as text";
  }
  TempDir dir;
  fs::create_directories(dir / "elsewhere" / "sub");
  fs::create_directory_symlink(dir / "elsewhere" / "sub", dir / "link");
  write_file(dir / "notes.txt", "the teacher's notes\n");
  const RunResult run = run_program({.input = "C1\n3\n",
                                     .environment = {{"FOR_PRINT", "link/../notes.txt"}},
                                     .directory = dir.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  // Where the system (and cat) finds link/../notes.txt.
  EXPECT_EQ(read_file(dir / "elsewhere" / "notes.txt").size(), kConsoleBytes);
  EXPECT_EQ(read_file(dir / "notes.txt"), "the teacher's notes\n");
}

// "Grupa /../x" names the folder "Numere de ordine - Grupa " before it steps
// back out: on Windows too, where the system itself would fold the two parts
// away as text and write "x .rez" beside the program.
TEST(NamesAsGiven, GroupCodeThroughAMissingFolderIsNotFound) {
  for (const std::string code : {"/../", "/../x", "/..", "/./../"}) {
    TempDir dir;
    const RunResult run = run_program({.input = "'" + code + "'\n3\n", .directory = dir.path()});
    ASSERT_TRUE(run.exited) << code;
    EXPECT_EQ(run.status, 29) << code << run.err;
    EXPECT_TRUE(run.err.starts_with(stream_failure_head(29, "file not found", kResultFileUnit)))
        << code << run.err;
    EXPECT_TRUE(fs::is_empty(dir.path())) << code;
  }
}

// The current folder's name has letters that the ANSI code page lacks, and a
// folder beside it has the look-alike name that the code page would make of
// it. Only the Windows build can fail this; the native one shows the same.
TEST(NamesAsGiven, FolderNamedOutsideTheCodePageKeepsItsTable) {
  struct Case {
    const char* locale;  // ANSI code page 1252 or 1250 under wine
    std::string folder;
    std::string look_alike;
  };
  const Case cases[] = {
      {"en_US.UTF-8", "Grup\u0103", "Grupa"},                             // Grupă, no ă in 1252
      {"ro_RO.UTF-8", "Ionu\u021B", "Ionut"},                             // Ionuț, no ț in 1250
      {"ro_RO.UTF-8", "\u0410\u043D\u0434\u0440\u0435\u0439", "??????"},  // Андрей
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    if (!locale_available(c.locale)) {
      if (every_tool_required()) FAIL() << "needs the " << c.locale << " locale (locales-all)";
      GTEST_SKIP() << "skipped: needs the " << c.locale << " locale (apt-get install locales-all)";
    }
    TempDir dir;
    const fs::path folder = dir / c.folder;
    const fs::path look_alike = dir / c.look_alike;
    fs::create_directory(folder);
    fs::create_directory(look_alike);
    const RunResult run = run_program({.input = "G1\n3\n",
                                       .environment = {{"LANG", c.locale}, {"LC_ALL", c.locale}},
                                       .directory = folder});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(folder / result_file_name("G1")).size(), 88u + 29u * 3);
    EXPECT_TRUE(fs::is_empty(look_alike));
  }
}

}  // namespace
}  // namespace e2e
