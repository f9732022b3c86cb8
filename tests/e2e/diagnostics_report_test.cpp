// The severe report of the built program on its standard error stream: the
// line, the traceback, the exit status, and the switches that change them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "expected_text.h"
#include "program.h"

namespace e2e {
namespace {

// The end-of-file line for console input under its default file name. Every run here that gets no
// answer ends with this line.
const std::string kEndOfFile = console_input_failure_line(24, "end-of-file during read");

// Splits only on "\r\n" pairs, so a lone "\n" stays inside a line. A final "\r\n" adds no empty
// line because the loop stops once start reaches the size. For example, "a\r\nb\r\n" gives {"a",
// "b"}, and text without a final "\r\n" keeps its last part.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Skips both separator bytes. After the last line, start becomes size + 2, which ends the
    // loop.
    start = end + 2;
  }
  return lines;
}

// Checks a whole report: the line, the header, 1 to 20 well-formed rows, at
// least one naming a routine of the run with its source file and line.
void expect_report(const std::string& report, const std::string& line) {
  // Asserting here means the substr on the next lines runs only after the line and header are
  // known to be the report's prefix.
  ASSERT_EQ(report.substr(0, line.size() + kTracebackHeader.size()), line + kTracebackHeader)
      << report;
  ASSERT_TRUE(report.ends_with("\r\n"));
  const std::vector<std::string> rows =
      lines_of(report.substr(line.size() + kTracebackHeader.size()));
  EXPECT_GE(rows.size(), 1u);
  EXPECT_LE(rows.size(), 20u);
  // A row has five fields separated by two blanks: a 17-character image, eight uppercase hex
  // digits, a 17-character routine, a 10-character line and the source name.
  const std::regex row("(.{17})  ([0-9A-F]{8})  (.{17})  (.{10})  (.+)");
  bool names_the_run = false;
  for (const std::string& text : rows) {
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(text, fields, row)) << "row: " << text;
    // Routine, line and source must be "Unknown" (each padded to its width) together or not at
    // all; a mix in any row fails.
    const bool unknown = fields[3].str() == "Unknown          ";
    EXPECT_EQ(unknown, fields[4].str() == "   Unknown") << text;
    EXPECT_EQ(unknown, fields[5].str() == "Unknown") << text;
    // By default sources carry no directory; full paths appear only with FOR_FULL_SRC_FILE_SPEC,
    // tested below.
    EXPECT_EQ(fields[5].str().find('/'), std::string::npos) << text;
    names_the_run |=
        std::regex_match(text, std::regex(".{17}  .{8}  (run_assignment|read_free_form) +[0-9]+  "
                                          "(run_driver|free_form_reader)\\.cpp"));
  }
  EXPECT_TRUE(names_the_run) << report;
}

// With no input the first read meets end of file. The run exits with status 24, shows only the
// group prompt, writes a full report and creates nothing in its directory.
TEST(SevereReport, EmptyInputAtTheFirstPrompt) {
  TempDir dir;
  const RunResult run = run_program({.directory = dir.path()});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 24);  // C0000018 hex
  EXPECT_EQ(run.out, kGroupPrompt);
  expect_report(run.err, kEndOfFile);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SevereReport, StudentCountTooLargeForTheTable) {
  TempDir dir;
  // Only the head and one run_driver.cpp row are checked here, not the shape of every row.
  const RunResult run = run_program({.input = "X1\n1073741824\n", .directory = dir.path()});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 179);  // C00000B3 hex
  const std::string line =
      "forrtl: severe (179): Cannot allocate array - overflow on array size calculation.\r\n";
  ASSERT_EQ(run.err.substr(0, line.size() + kTracebackHeader.size()), line + kTracebackHeader);
  EXPECT_TRUE(std::regex_search(run.err, std::regex("  run_driver\\.cpp\r\n"))) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Above 12485370 the draw could never propose the count itself and would
// never end: such a count is refused like one too large for the table, before
// the table exists and before the result file is opened.
TEST(SevereReport, StudentCountTheDrawCouldNeverFinish) {
  // Values just past the bound and far past it. The timeout bounds each run, so a run that starts
  // drawing instead of refusing cannot stall the suite.
  for (const char* count : {"12485371", "12485372", "100000000", "1073741823"}) {
    SCOPED_TRACE(count);
    TempDir dir;
    const RunResult run = run_program({.input = std::string("X1\n") + count + "\n",
                                       .directory = dir.path(),
                                       .timeout_seconds = 30});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 179);
    const std::string line =
        "forrtl: severe (179): Cannot allocate array - overflow on array size calculation.\r\n";
    EXPECT_EQ(run.err.substr(0, line.size() + kTracebackHeader.size()), line + kTracebackHeader);
    // Both prompts were written and the count was read, yet no stamp follows.
    EXPECT_EQ(run.out, kPrompts);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(SevereReport, SwitchValuesDecideTheTraceback) {
  struct Case {
    std::string value;
    bool on;
  };
  // Per these cases, "on" (traceback off) comes from "10", "007", "Yes", "y", "T" and "true".
  // Zero, "00", a sign, trailing letters, an empty value, "no" and "false" leave the traceback in
  // place.
  const Case cases[] = {
      {"0", false},  {"no", false},  {"false", false}, {"", false},   {"00", false},
      {"1x", false}, {"-1", false},  {"10", true},     {"Yes", true}, {"y", true},
      {"T", true},   {"true", true}, {"007", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("FOR_DISABLE_STACK_TRACE=" + c.value);
    const RunResult run = run_program({.environment = {{"FOR_DISABLE_STACK_TRACE", c.value}}});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 24);
    if (c.on) {
      // Switch on: the error stream holds the severe line alone, with no traceback header.
      EXPECT_EQ(run.err, kEndOfFile);
    } else {
      expect_report(run.err, kEndOfFile);
    }
  }
}

// Either build records the path of the source on the build machine.
TEST(SevereReport, FullSourcePathOnRequest) {
  struct Case {
    std::string value;
    bool full;
  };
  // Only a few values from each side of the stack-trace switch's split are sampled.
  const Case cases[] = {{"0", false}, {"no", false}, {"10", true}, {"Yes", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("FOR_FULL_SRC_FILE_SPEC=" + c.value);
    const RunResult run = run_program({.environment = {{"FOR_FULL_SRC_FILE_SPEC", c.value}}});
    ASSERT_TRUE(run.exited);
    // A full path is absolute and ends in src/run/run_driver.cpp. Exactly one of the two forms
    // must appear.
    const bool full_path =
        std::regex_search(run.err, std::regex("  /[^\r\n]*/src/run/run_driver\\.cpp\r\n"));
    const bool name_only = std::regex_search(run.err, std::regex("  run_driver\\.cpp\r\n"));
    EXPECT_EQ(full_path, c.full) << run.err;
    EXPECT_EQ(name_only, !c.full) << run.err;
  }
}

TEST(SevereReport, DisplaySwitchSilencesTheErrorStream) {
  struct Case {
    std::string value;
    bool silent;
  };
  // Silent means an empty error stream, while the exit status stays 24.
  const Case cases[] = {{"0", false}, {"false", false}, {"10", true}, {"Yes", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("FOR_DISABLE_DIAGNOSTIC_DISPLAY=" + c.value);
    const RunResult run =
        run_program({.environment = {{"FOR_DISABLE_DIAGNOSTIC_DISPLAY", c.value}}});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 24);
    EXPECT_EQ(run.err.empty(), c.silent) << run.err;
  }
}

// With the display off, the report goes only to the log. A second run must append its report after
// the first, not replace it.
TEST(SevereReport, LogFileCollectsEveryRunWithDisplayOff) {
  TempDir dir;
  const std::filesystem::path log = dir / "diagnostics.log";
  const RunOptions options{.environment = {{"FOR_DISABLE_DIAGNOSTIC_DISPLAY", "1"},
                                           {"FOR_DIAGNOSTIC_LOG_FILE", log.string()}}};
  const RunResult first = run_program(options);
  ASSERT_TRUE(first.exited);
  EXPECT_EQ(first.status, 24);
  EXPECT_EQ(first.err, "");
  const std::string after_first = read_file(log);
  expect_report(after_first, kEndOfFile);

  const RunResult second = run_program(options);
  EXPECT_EQ(second.err, "");
  const std::string after_second = read_file(log);
  // The first run's bytes stay unchanged at the start of the log, and what follows must itself be
  // a whole report.
  ASSERT_EQ(after_second.substr(0, after_first.size()), after_first);
  expect_report(after_second.substr(after_first.size()), kEndOfFile);
}

TEST(SevereReport, OsErrorLineBypassesLogAndDisplaySwitch) {
  // Writes to /dev/full fail with ENOSPC, which makes console output (unit -1) fail with error 38.
  if (!std::filesystem::exists("/dev/full")) {
    // Every Linux system CI runs on has the device: there its absence is a failure.
    if (every_tool_required()) FAIL() << "no /dev/full on this system";
    GTEST_SKIP() << "no /dev/full on this system";
  }
  TempDir dir;
  const std::filesystem::path log = dir / "diagnostics.log";
  const RunResult run = run_program({.environment = {{"FOR_PRINT", "/dev/full"},
                                                     {"FOR_DISABLE_DIAGNOSTIC_DISPLAY", "yes"},
                                                     {"FOR_DIAGNOSTIC_LOG_FILE", log.string()}}});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 38);
  // Only the OS error line reaches the error stream, and only the report the log.
  EXPECT_TRUE(std::regex_match(run.err, std::regex("forrtl: [^\r\n]+\r\n"))) << run.err;
  const std::string logged = read_file(log);
  EXPECT_TRUE(std::regex_search(
      logged,
      std::regex("^forrtl: severe \\(38\\): error during write, unit -1, file [^\r\n]*full\r\n" +
                 kTracebackHeader)))
      << logged;
  // The OS error line written to standard error must not also be copied into the log.
  EXPECT_EQ(logged.find(run.err), std::string::npos);
}

// FORT0 takes what the error stream would get and appends it after the file's existing text. The
// traceback is off so the whole file can be compared exactly.
TEST(SevereReport, Fort0TakesTheErrorStreamInAppendMode) {
  TempDir dir;
  const std::filesystem::path file = dir / "errors.txt";
  write_file(file, "older line\r\n");
  const RunResult run =
      run_program({.environment = {{"FORT0", file.string()}, {"FOR_DISABLE_STACK_TRACE", "yes"}}});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 24);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(file), "older line\r\n" + kEndOfFile);
}

TEST(SevereReport, NormalRunWritesNothingToTheErrorStream) {
  TempDir dir;
  // On a normal run, the file named by FORT0 is not even created.
  const RunResult run = run_program({.input = "X1\n3\n",
                                     .environment = {{"FORT0", (dir / "errors.txt").string()}},
                                     .directory = dir.path()});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "errors.txt"));
}

}  // namespace
}  // namespace e2e
