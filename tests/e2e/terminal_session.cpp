#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace e2e {

namespace {

// A terminal in canonical mode with its usual control characters and signal
// keys, without echo and without output processing.
termios quiet_terminal() {
  termios settings{};
  settings.c_iflag = ICRNL;
  settings.c_oflag = 0;
  settings.c_cflag = CS8 | CREAD | CLOCAL;
  settings.c_lflag = ISIG | ICANON;
  settings.c_cc[VINTR] = 0x03;
  settings.c_cc[VQUIT] = 0x1C;
  settings.c_cc[VERASE] = 0x7F;
  settings.c_cc[VKILL] = 0x15;
  settings.c_cc[VEOF] = 0x04;
  settings.c_cc[VSUSP] = 0x1A;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  return settings;
}

}  // namespace

TerminalSession::TerminalSession(const SessionOptions& options) {
  termios settings = quiet_terminal();
  winsize size{24, 80, 0, 0};
  int terminal = -1;
  if (openpty(&master_, &terminal, nullptr, &settings, &size) != 0) return;
  int error[2] = {-1, -1};
  if (options.error_apart && pipe(error) != 0) {
    close(terminal);
    return;
  }
  child_ = spawn_program({.environment = options.environment,
                          .unset = options.unset,
                          .directory = options.directory,
                          .input_file = options.input_file,
                          .closed_descriptors = options.closed_descriptors,
                          .file_size_limit = options.file_size_limit,
                          .ignored_signals = options.ignored_signals},
                         {.input = terminal,
                          .output = terminal,
                          .error = options.error_apart ? error[1] : terminal,
                          .close = {master_, terminal, error[0], error[1]},
                          .controlling_terminal = terminal});
  if (options.error_apart) {
    close(error[1]);
    error_ = error[0];
    terminal_ = terminal;
    return;
  }
  // Only the program holds the terminal's side: closing ours (hang_up) then
  // hangs the terminal up.
  close(terminal);
}

TerminalSession::~TerminalSession() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (terminal_ >= 0) close(terminal_);
  if (error_ >= 0) close(error_);
}

void TerminalSession::read_available(int timeout_milliseconds) {
  pollfd watched[2];
  nfds_t count = 0;
  if (!closed_) watched[count++] = {master_, POLLIN, 0};
  if (error_ >= 0) watched[count++] = {error_, POLLIN, 0};
  // With nothing to watch, poll still waits: callers use it as their pause.
  if (poll(watched, count, timeout_milliseconds) <= 0) return;
  char buffer[4096];
  for (nfds_t i = 0; i < count; ++i) {
    if (watched[i].revents == 0) continue;
    const ssize_t read_count = read(watched[i].fd, buffer, sizeof buffer);
    const bool ended = read_count == 0 || (read_count < 0 && errno != EINTR);
    if (watched[i].fd == error_) {
      if (read_count > 0) error_output_.append(buffer, static_cast<std::size_t>(read_count));
      if (ended) {
        close(error_);
        error_ = -1;
      }
    } else {
      if (read_count > 0) output_.append(buffer, static_cast<std::size_t>(read_count));
      // EIO: every descriptor of the terminal's other side is closed.
      if (ended) closed_ = true;
    }
  }
}

bool TerminalSession::wait_for_output(const std::string& text, int timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + run_limit(timeout_seconds);
  while (output_.find(text) == std::string::npos) {
    if (closed_ || std::chrono::steady_clock::now() > deadline) return false;
    read_available(100);
  }
  return true;
}

bool TerminalSession::wait_until_waiting(int timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + run_limit(timeout_seconds);
  // Under a launcher (wine) the program reads through its console, which
  // takes the terminal out of canonical mode once it reads; keys typed before
  // then are cooked by the terminal (a carriage return becomes a line feed).
  // The program may well sleep before that on a slow machine.
  const bool console_reads = program_kind() == ProgramKind::windows;
  int sleeping_in_a_row = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const char state = process_state(child_);
    if (state == 0) return false;
    // Sleeping in two readings 20 ms apart: blocked, not merely descheduled.
    sleeping_in_a_row = state == 'S' ? sleeping_in_a_row + 1 : 0;
    if (sleeping_in_a_row >= 2 && !(console_reads && canonical())) return true;
    read_available(20);
  }
  return false;
}

bool TerminalSession::canonical() const {
  termios settings{};
  return tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ICANON) != 0;
}

void TerminalSession::type(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = write(master_, bytes.data() + sent, bytes.size() - sent);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    sent += static_cast<std::size_t>(count);
  }
}

void TerminalSession::send_signal(int signal_number) {
  kill(child_, signal_number);
}

void TerminalSession::hang_up() {
  close(master_);
  master_ = -1;
  closed_ = true;
}

RunResult TerminalSession::finish(int timeout_seconds) {
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + run_limit(timeout_seconds);
  int status = 0;
  for (;;) {
    const bool reading = !closed_ || error_ >= 0;
    if (reading) read_available(100);
    const pid_t reaped = waitpid(child_, &status, WNOHANG);
    if (reaped == child_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child_, SIGKILL);
      waitpid(child_, &status, 0);
      break;
    }
    if (!reading) usleep(10000);
  }
  child_ = -1;
  // The program has ended: once the session's own hold on the terminal goes,
  // the screen side reports the end after the last byte.
  if (terminal_ >= 0) {
    close(terminal_);
    terminal_ = -1;
  }
  // What the program wrote just before it ended.
  for (int round = 0; round < 100 && (!closed_ || error_ >= 0); ++round) read_available(10);
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = output_;
  result.err = error_output_;
  return result;
}

}  // namespace e2e
