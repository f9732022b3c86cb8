// Signals the program leaves to the system, sent while it waits for the group
// code: a terminate request and the first user signal, which it never
// handles (node's own default for the latter opens its inspector), and a
// processor exception when FOR_IGNORE_EXCEPTIONS asks it not to report one.
// The process ends by the signal itself, with nothing written after the
// prompt.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "expected_text.h"
#include "program.h"
#include "terminal_session.h"

namespace e2e {
namespace {

TEST(DefaultSignals, EndTheProcessAtThePrompt) {
  if (program_kind() == ProgramKind::windows) GTEST_SKIP() << "signals are a POSIX matter";
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> environment;
    int signal_number;
    bool native_only;
  };
  const Case cases[] = {
      {"terminate request", {}, SIGTERM, false},
      {"first user signal", {}, SIGUSR1, false},
      // Under node a processor exception is a trap of the wasm code (NodeLimits).
      {"access violation ignored on request", {{"FOR_IGNORE_EXCEPTIONS", "yes"}}, SIGSEGV, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.native_only && !runs_natively()) continue;
    TempDir dir;
    TerminalSession session({.environment = c.environment, .directory = dir.path()});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_output(kGroupPrompt));
    session.send_signal(c.signal_number);
    RunResult run = session.finish();
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.signal, c.signal_number);
    // qemu-user says on the terminal which signal ended its program, then ends
    // itself by it: that line is the emulator's, not the program's.
    if (const auto note = run.out.find("qemu: uncaught target signal");
        !cross_emulator().empty() && note != std::string::npos) {
      run.out.erase(note, run.out.find('\n', note) + 1 - note);
    }
    EXPECT_EQ(run.out, kGroupPrompt);
  }
}

}  // namespace
}  // namespace e2e
