// Control-C, control-\ (control-BREAK) and hang-up (window-CLOSE) at a real
// pseudo-terminal while the program waits for the group code.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "expected_text.h"
#include "program.h"
#include "result_records.h"
#include "terminal_session.h"

namespace e2e {
namespace {

// The native program takes the terminal's signals itself; the node program
// through node's main thread, which hands them to the program. Under wine
// the Windows program gets console events of its own.
bool takes_terminal_signals() {
  return program_kind() != ProgramKind::windows;
}

struct EventCase {
  std::string name;
  std::string typed;      // at the keyboard, or
  int signal_number = 0;  // sent by another process
  std::string word;
  int status;
};

TEST(ConsoleEvents, EndTheRunWithTheirMessageAndStatus) {
  if (!takes_terminal_signals()) GTEST_SKIP() << "terminal signals are a POSIX matter";
  const EventCase cases[] = {
      {"control-C", "\x03", 0, "control-C", 0},
      {"control-backslash", "\x1c", 0, "control-BREAK", 1},
      {"hang-up", "", SIGHUP, "window-CLOSE", 2},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TerminalSession session({.directory = dir.path()});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_output(kGroupPrompt));
    if (c.signal_number != 0) {
      session.send_signal(c.signal_number);
    } else {
      session.type(c.typed);
    }
    const RunResult run = session.finish();
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.status, c.status);
    // The message follows the prompt on its line; no traceback.
    EXPECT_EQ(run.out, kGroupPrompt + event_line(c.word));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// A console signal ignored when the program starts (nohup, a background job
// of a shell) stays ignored; the others still end the run.
TEST(ConsoleEvents, SignalsIgnoredAtStartStayIgnored) {
  if (program_kind() == ProgramKind::node)
    GTEST_SKIP() << node_lacks(NodeDifference::ignored_signals);
  if (!runs_natively()) GTEST_SKIP() << "signal dispositions are a POSIX matter";
  struct Case {
    std::string name;
    std::vector<int> ignored;
    std::vector<int> sent;  // all ignored: the run goes on to its normal end
    int ending_signal;      // then this one, unless 0
    std::string word;
    int status;
  };
  const Case cases[] = {
      {"nohup", {SIGHUP}, {SIGHUP, SIGHUP}, SIGINT, "control-C", 0},
      {"background job", {SIGINT, SIGQUIT}, {SIGINT, SIGQUIT}, SIGHUP, "window-CLOSE", 2},
      {"all three", {SIGINT, SIGQUIT, SIGHUP}, {SIGINT, SIGQUIT, SIGHUP}, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TerminalSession session({.directory = dir.path(), .ignored_signals = c.ignored});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_output(kGroupPrompt));
    ASSERT_TRUE(session.wait_until_waiting());
    for (const int s : c.sent) session.send_signal(s);
    // The run must still be waiting for the answer the signals met.
    session.type("X1\n");
    ASSERT_TRUE(session.wait_for_output(kCountPrompt));
    if (c.ending_signal != 0) {
      ASSERT_TRUE(session.wait_until_waiting());
      session.send_signal(c.ending_signal);
    } else {
      session.type("3\n");
    }
    const RunResult run = session.finish();
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.status, c.status);
    if (c.ending_signal != 0) {
      EXPECT_EQ(run.out, kPrompts + event_line(c.word));
      EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    } else {
      EXPECT_EQ(run.out.substr(0, kPrompts.size() + 2), kPrompts + "\r\n");
      EXPECT_EQ(read_file(dir / result_file_name("X1")).size(), 88u + 29 * 3);
    }
  }
}

TEST(ConsoleEvents, TerminalGoneIsWindowClose) {
  if (!takes_terminal_signals()) {
    GTEST_SKIP() << "terminal hang-up is a POSIX matter";
  }
  // The terminal's read fails at the same moment: the event still decides.
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    TempDir dir;
    const std::filesystem::path errors = dir / "errors.txt";
    TerminalSession session({.environment = {{"FORT0", errors.string()}}, .directory = dir.path()});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_output(kGroupPrompt));
    session.hang_up();
    const RunResult run = session.finish();
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(read_file(errors), event_line("window-CLOSE"));
  }
}

TEST(ConsoleEvents, ArriveWhileTheSecondAnswerIsAwaited) {
  if (!takes_terminal_signals()) GTEST_SKIP() << "terminal signals are a POSIX matter";
  TempDir dir;
  TerminalSession session({.directory = dir.path()});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for_output(kGroupPrompt));
  session.type("X1\n");
  ASSERT_TRUE(session.wait_for_output(kCountPrompt));
  session.type("\x03");
  const RunResult run = session.finish();
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kPrompts + event_line("control-C"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ConsoleEvents, ControlCDuringALongTableLeavesWholeRecords) {
  if (!takes_terminal_signals()) GTEST_SKIP() << "terminal signals are a POSIX matter";
  constexpr int kStudents = 2000000;  // 58 MB of rows: the event lands among them
  TempDir dir;
  const std::filesystem::path file = dir / result_file_name("X1");
  TerminalSession session({.directory = dir.path()});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for_output(kGroupPrompt));
  session.type("X1\n" + std::to_string(kStudents) + "\n");
  const auto deadline = std::chrono::steady_clock::now() + run_limit(60);
  std::error_code missing;
  while (std::filesystem::file_size(file, missing) < (1u << 20) || missing) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the rows never came";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  session.type("\x03");
  const RunResult run = session.finish();
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kPrompts + event_line("control-C"));
  // The record being written when the event came is whole or absent.
  const std::string content = read_file(file);
  const RecordsRead read = read_result_records(content, "X1    ", kStudents);
  EXPECT_TRUE(read.valid) << read.problem;
  EXPECT_GE(content.size(), 1u << 20);
  EXPECT_LT(read.whole, 2u * kStudents + 5u) << "the table was finished before the event";
}

}  // namespace
}  // namespace e2e
