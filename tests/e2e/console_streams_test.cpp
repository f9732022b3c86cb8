// Console output and input: redirected to files, replaced by FOR_PRINT and
// FOR_READ (files and device names), and their failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "expected_text.h"
#include "program.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Each case sets up standard output the way a shell would for one redirection operator, runs a
// three-student answer set, and checks what is left in front of the console text and that the
// console text itself is whole.
TEST(ConsoleOutput, OntoAFileAsTheShellOpensIt) {
  if (program_kind() == ProgramKind::node) {
    GTEST_SKIP() << node_lacks(NodeDifference::console_output_not_cut);
  }
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX redirections)";
  struct Case {
    const char* what;
    OutputMode mode;
    std::string older;
    // For the append case this is 12, the length of "older line\r\n", so the whole older content
    // must survive ahead of the new output.
    std::size_t older_kept;  // bytes of the older content still in front
  };
  // The read-write cases expect no older bytes kept and nothing but console output in the file, so
  // with 5000 older bytes the program itself must drop the tail the shell leaves in place.
  const Case cases[] = {
      {"> onto a new file", OutputMode::truncate, "", 0},
      {"1<> onto a longer file: cut after the first record", OutputMode::read_write,
       std::string(5000, 'x'), 0},
      {"1<> onto a shorter file", OutputMode::read_write, "short", 0},
      {">> onto older content: nothing lost", OutputMode::append, "older line\r\n", 12},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path out = dir / "console.txt";
    // An empty older string means the file does not exist before the run, so the truncate case
    // also covers creating it.
    if (!c.older.empty()) write_file(out, c.older);
    const RunResult run = run_program(
        {.input = "C1\n3\n", .directory = dir.path(), .output_file = out, .output_mode = c.mode});
    EXPECT_EQ(run.status, 0) << c.what;
    const std::string content = read_file(out);
    // Where older_kept is 0 both sides are empty and the check passes trivially; only the append
    // case compares real bytes.
    EXPECT_EQ(content.substr(0, c.older_kept), c.older.substr(0, c.older_kept)) << c.what;
    EXPECT_TRUE(is_console_output(content.substr(c.older_kept))) << c.what << ": " << content;
    // 175 bytes is the three-student result file: 88 fixed bytes plus 29 per student, 88 + 29 * 3.
    EXPECT_EQ(read_file(dir / result_file_name("C1")).size(), 175u) << c.what;
  }
}

TEST(ConsoleOutput, ForPrintFileReplacesOlderContent) {
  TempDir dir;
  const fs::path out = dir / "console.txt";
  write_file(out, std::string(3000, 'x'));
  // FOR_PRINT holds a relative name, resolved against the run's directory, which is where the
  // 3000-byte file was written.
  const RunResult run = run_program(
      {.input = "C2\n3\n", .environment = {{"FOR_PRINT", "console.txt"}}, .directory = dir.path()});
  EXPECT_EQ(run.status, 0);
  // Nothing reaches the real standard output once FOR_PRINT names a file.
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(is_console_output(read_file(out)));
}

TEST(ConsoleOutput, ForPrintDeviceNames) {
  enum class Where { out, err, nowhere, refused };
  struct Case {
    const char* value;
    Where where;
  };
  // A device name still counts with an extension (con.txt, nul.dat, com3.txt), and matching
  // ignores case (aux, CONOUT$).
  const Case cases[] = {
      {"CON", Where::out},          {"con.txt", Where::out},     {"CONOUT$", Where::out},
      {"User", Where::out},         {"ERR", Where::err},         {"err.log", Where::err},
      {"NUL", Where::nowhere},      {"nul.dat", Where::nowhere}, {"PRN", Where::refused},
      {"com3.txt", Where::refused}, {"LPT1", Where::refused},    {"aux", Where::refused},
      {"LINE", Where::refused},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult run = run_program(
        {.input = "D1\n3\n", .environment = {{"FOR_PRINT", c.value}}, .directory = dir.path()});
    // A refused name ends the run with status 42 before any result file is created, so the
    // directory stays empty.
    if (c.where == Where::refused) {
      EXPECT_EQ(run.status, 42) << c.value;
      EXPECT_TRUE(run.err.starts_with(console_output_failure_line(42, "no such device", c.value)))
          << c.value << ": " << run.err;
      EXPECT_TRUE(fs::is_empty(dir.path())) << c.value;
      continue;
    }
    EXPECT_EQ(run.status, 0) << c.value;
    // Console output must show up on exactly the one stream its case names: on standard output
    // only for Where::out, on standard error only for Where::err.
    EXPECT_EQ(is_console_output(run.out), c.where == Where::out) << c.value;
    EXPECT_EQ(is_console_output(run.err), c.where == Where::err) << c.value;
    if (c.where == Where::nowhere) {
      EXPECT_EQ(run.out + run.err, "") << c.value;
    }
    // A device name never becomes a file of that name.
    EXPECT_EQ(read_file(dir / result_file_name("D1")).size(), 175u) << c.value;
    EXPECT_FALSE(fs::exists(dir / c.value)) << c.value;
  }
}

TEST(ConsoleInput, ForReadNamesAFileOrADevice) {
  TempDir dir;
  write_file(dir / "answers.txt", "F1\n3\n");
  const RunResult from_file = run_program(
      {.input = "XX\n1\n", .environment = {{"FOR_READ", "answers.txt"}}, .directory = dir.path()});
  EXPECT_EQ(from_file.status, 0);
  EXPECT_EQ(read_file(dir / result_file_name("F1")).size(), 175u);

  const RunResult from_standard_input = run_program(
      {.input = "F2\n3\n", .environment = {{"FOR_READ", "conin$"}}, .directory = dir.path()});
  EXPECT_EQ(from_standard_input.status, 0);
  EXPECT_EQ(read_file(dir / result_file_name("F2")).size(), 175u);

  // NUL reads as an input that is already at its end, so the group prompt is printed and the first
  // answer fails with status 24.
  const RunResult from_nothing = run_program(
      {.input = "F3\n3\n", .environment = {{"FOR_READ", "NUL"}}, .directory = dir.path()});
  EXPECT_EQ(from_nothing.out, kGroupPrompt);
  EXPECT_TRUE(from_nothing.err.starts_with(
      console_input_failure_line(24, "end-of-file during read", "NUL")))
      << from_nothing.err;
}

TEST(ConsoleInput, ForReadMissingFileFailsAtTheFirstAnswer) {
  if (!runs_natively()) GTEST_SKIP() << "the diagnostic names a POSIX absolute path";
  TempDir dir;
  const RunResult run = run_program(
      {.input = "M1\n3\n", .environment = {{"FOR_READ", "missing.txt"}}, .directory = dir.path()});
  // The missing file is reported only when the first answer is read, so the group prompt still
  // comes out first; the diagnostic names the file by its absolute path inside the run's
  // directory.
  EXPECT_EQ(run.out, kGroupPrompt);
  EXPECT_TRUE(run.err.starts_with(
      console_input_failure_line(29, "file not found", (dir / "missing.txt").string())))
      << run.err;
  EXPECT_EQ(run.status, 29);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ConsoleOutput, FailuresEndTheRunWithTheirDiagnostic) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX devices and pipes)";
  struct Case {
    const char* what;
    RunOptions options;
    std::string expected_err;  // "{dir}" stands for the run's directory
    int status;
    std::string expected_out;
  };
  // The 300-character name is expected back in the diagnostic cut to its first 256 characters.
  const std::string long_name(300, 'a');
  const Case cases[] = {
      {"standard output on a full device",
       {.input = "W1\n3\n", .output_file = "/dev/full"},
       os_error_line(ENOSPC) + console_output_failure_line(38, "error during write"),
       38,
       ""},
      {"standard output into a pipe without reader",
       {.input = "W2\n3\n", .output_reader_gone = true},
       os_error_line(EPIPE) + console_output_failure_line(38, "error during write"),
       38,
       ""},
      {"FOR_PRINT naming a full device",
       {.input = "W3\n3\n", .environment = {{"FOR_PRINT", "/dev/full"}}},
       os_error_line(ENOSPC) + console_output_failure_line(38, "error during write", "/dev/full"),
       38,
       ""},
      {"FOR_PRINT into a missing directory",
       {.input = "W4\n3\n", .environment = {{"FOR_PRINT", "nodir/out.txt"}}},
       console_output_failure_line(29, "file not found", "{dir}/nodir/out.txt"),
       29,
       ""},
      {"FOR_PRINT naming a directory",
       {.input = "W5\n3\n", .environment = {{"FOR_PRINT", "."}}},
       console_output_failure_line(9, "permission to access file denied", "{dir}"),
       9,
       ""},
      {"FOR_PRINT name too long: no absolute form, the name as given (cut to 256)",
       {.input = "W6\n3\n", .environment = {{"FOR_PRINT", long_name}}},
       console_output_failure_line(43, "file name specification error", std::string(256, 'a')),
       43,
       ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The cases are const, so each is copied before the fresh directory is set on it.
    RunOptions options = c.options;
    options.directory = dir.path();
    const RunResult run = run_program(options);
    // Every "{dir}" in the expected text becomes the run's own temporary directory.
    const std::string expected =
        std::regex_replace(c.expected_err, std::regex("\\{dir\\}"), dir.path().string());
    EXPECT_TRUE(run.err.starts_with(expected)) << c.what << ": " << run.err;
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.out, c.expected_out) << c.what;
    // No failure leaves a result file behind.
    EXPECT_TRUE(fs::is_empty(dir.path())) << c.what;
  }
}

TEST(ConsoleOutput, FileSizeLimitKeepsWholeRecords) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX limits)";
  // The first prompt fits under the limit; the second is taken back whole.
  TempDir dir;
  const fs::path out = dir / "console.txt";
  const RunResult run = run_program(
      {.input = "L1\n3\n", .directory = dir.path(), .output_file = out, .file_size_limit = 20});
  EXPECT_TRUE(run.err.starts_with(os_error_line(EFBIG) +
                                  console_output_failure_line(38, "error during write")))
      << run.err;
  EXPECT_EQ(run.status, 38);
  // The file holds exactly the group prompt: not one byte of the refused second prompt.
  EXPECT_EQ(read_file(out), kGroupPrompt);
}

}  // namespace
}  // namespace e2e
