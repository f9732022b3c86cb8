// The built program at a pseudo-terminal, driven while it runs: wait for a
// prompt, type at the keyboard (control characters included), send a signal,
// then collect everything up to its end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program.h"

namespace e2e {

struct SessionOptions {
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::vector<std::string> unset;                                // removed
  std::filesystem::path directory;                               // working directory
  // Largest file the program may write, in bytes (writes past it fail with
  // EFBIG instead of raising SIGXFSZ).
  std::optional<std::uint64_t> file_size_limit;
  // Signals ignored when the program starts, as nohup or a shell's background
  // job would leave them.
  std::vector<int> ignored_signals;
  // Standard input from this file instead of the terminal.
  std::optional<std::filesystem::path> input_file;
  // Standard descriptors (0, 1, 2) closed when the program starts.
  std::vector<int> closed_descriptors;
  // Standard error into a pipe of its own, which finish() returns as `err`,
  // instead of the terminal. The session then holds the terminal's side open
  // until the program has ended: the program may have no descriptor of it
  // for a while (one it closed and then reopens as the terminal), and with
  // none open the screen side would report the end and lose what comes later.
  bool error_apart = false;
};

// Standard input, output and error are the terminal unless the options say
// otherwise. The line discipline turns control-C, control-\ into SIGINT and
// SIGQUIT as on any terminal; it echoes nothing and passes output bytes
// through unchanged, so that `output` holds exactly what the program wrote.
// Every time limit below is native seconds: run_limit() makes it the limit
// on this machine.
class TerminalSession {
 public:
  explicit TerminalSession(const SessionOptions& options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return child_ > 0; }

  // Reads the terminal until `text` has appeared in the output or the time
  // is up; true when it appeared.
  bool wait_for_output(const std::string& text, int timeout_seconds = 30);

  // Waits until the program's main thread sleeps (blocked in a read, once a
  // prompt is out), so that what follows finds it waiting; under a launcher
  // (wine), also until its console has taken the terminal out of canonical
  // mode. False when the time is up or the system does not tell.
  bool wait_until_waiting(int timeout_seconds = 30);

  // Bytes typed at the keyboard.
  void type(const std::string& bytes);

  // A signal sent to the program by another process.
  void send_signal(int signal_number);

  // The terminal goes away, as when its window is closed: the program's side
  // is hung up. Nothing more is read from it.
  void hang_up();

  // Reads until the program has ended, then reaps it. `out` holds every byte
  // the program wrote to the terminal, `err` its standard error when that is
  // apart (otherwise it stays empty).
  RunResult finish(int timeout_seconds = 30);

 private:
  void read_available(int timeout_milliseconds);
  // Whether the terminal is in canonical (line) mode.
  bool canonical() const;

  pid_t child_ = -1;
  int master_ = -1;
  int terminal_ = -1;  // the terminal's side, held while standard error is apart
  int error_ = -1;     // the reading end of standard error, when apart
  std::string output_;
  std::string error_output_;
  bool closed_ = false;
};

}  // namespace e2e
