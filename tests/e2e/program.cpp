/*
 * Starts the program under test as a child process for the end-to-end tests and collects what it
 * did. Settings come from EXAMDRAW_* environment variables and from build-time macros.
 * spawn_program is the single path to a child: under a lock it turns the options into name=value
 * arguments for the starter executable, then "--" and the program's own command line from
 * program_arguments, and runs that with posix_spawn. run_program wraps it with three pipes and a
 * poll loop that feeds input and drains both outputs until they close or time runs out, then reaps
 * the child with wait4. start_program and wait_for_program split those two steps, and the rest are
 * file and directory helpers.
 */
#include "program.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>

// The test process's own environment, which environment_with filters to build each child's.
extern char** environ;

// Where only one program is built (the fault tests'), it is the one.
#ifndef EXAMDRAW_PRELOADABLE_BINARY
#define EXAMDRAW_PRELOADABLE_BINARY EXAMDRAW_BINARY
#endif

namespace e2e {

// Any set value wins over the build-time path, even an empty one.
std::string program_path() {
  if (const char* under_test = std::getenv("EXAMDRAW_UNDER_TEST")) return under_test;
  return EXAMDRAW_BINARY;
}

std::string preloadable_program_path() {
  if (const char* under_test = std::getenv("EXAMDRAW_UNDER_TEST")) return under_test;
  return EXAMDRAW_PRELOADABLE_BINARY;
}

// An empty EXAMDRAW_LAUNCHER counts as unset, so the program is started directly.
bool runs_natively() {
  const char* launcher = std::getenv("EXAMDRAW_LAUNCHER");
  return launcher == nullptr || *launcher == '\0';
}

std::string cross_emulator() {
#if defined(EXAMDRAW_EMULATOR)
  return EXAMDRAW_EMULATOR;
#else
  return "";
#endif
}

// Without a launcher the kind is native whatever EXAMDRAW_PROGRAM_KIND says. With one, only the
// exact text "node" picks node, and anything else or nothing gives windows.
ProgramKind program_kind() {
  if (runs_natively()) return ProgramKind::native;
  const char* kind = std::getenv("EXAMDRAW_PROGRAM_KIND");
  if (kind != nullptr && std::string_view(kind) == "node") return ProgramKind::node;
  return ProgramKind::windows;
}

std::string node_lacks(NodeDifference difference) {
  struct Row {
    NodeDifference difference;
    const char* text;
  };
  static constexpr Row kRows[] = {
      {NodeDifference::file_locks, "no file locks: node has neither fcntl locks nor flock"},
      {NodeDifference::fifo_result_left_unread,
       "a FIFO result file left unread ends 0: node cannot tell what a pipe holds unread "
       "(no FIONREAD)"},
      {NodeDifference::fifo_diagnostic_file,
       "a FIFO log without a reader hangs the error path: emscripten drops O_NONBLOCK "
       "when it opens a file with node"},
      {NodeDifference::ignored_signals,
       "signals ignored at start are not kept: node resets them before any script runs"},
      {NodeDifference::null_device_both_ways,
       "/dev/null open both ways on a standard stream is taken for a closed one: node puts "
       "the same there for a closed descriptor before any script runs"},
      {NodeDifference::output_onto_result_file,
       "standard output onto the result file is not seen: emscripten's fstat looks up a "
       "stream's name, not its descriptor"},
      {NodeDifference::names_not_utf8,
       "names that are not UTF-8 become U+FFFD: node's file names are strings"},
      {NodeDifference::console_output_not_cut,
       "console output onto a longer file is not cut: emscripten's fstat looks up a "
       "stream's name, not its descriptor"},
  };
  // A linear search of the table. A difference missing from it still gets a reason, a generic one,
  // rather than an error.
  for (const Row& row : kRows) {
    if (row.difference == difference) {
      return std::string("the node program: ") + row.text + " (docs/building-and-testing.md)";
    }
  }
  return "the node program differs here";
}

int time_factor() {
  // Precedence: a nonempty EXAMDRAW_TIME_FACTOR first, then 5 under an emulator, then 1 native or
  // 3 under a launcher.
  if (const char* set = std::getenv("EXAMDRAW_TIME_FACTOR"); set != nullptr && *set != '\0') {
    // atoi reads only a leading number, so "abc" gives 0 and is refused, while "2x" is taken as 2.
    const int factor = std::atoi(set);
    if (factor < 1) throw std::runtime_error("EXAMDRAW_TIME_FACTOR is not a whole number above 0");
    return factor;
  }
  if (!cross_emulator().empty()) return 5;
  return program_kind() == ProgramKind::native ? 1 : 3;
}

std::chrono::seconds run_limit(int native_seconds) {
  // For example run_limit(60) under wine is 60 × 3 = 180 seconds.
  return std::chrono::seconds(native_seconds) * time_factor();
}

bool every_tool_required() {
  const char* ci = std::getenv("CI");
  // Only the exact value "true" counts; "1" or "yes" do not.
  return ci != nullptr && std::string_view(ci) == "true";
}

bool sanitized_program() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  // Without a compile-time sign, EXAMDRAW_SANITIZED set to any value, even an empty one, says the
  // program is sanitized.
  return std::getenv("EXAMDRAW_SANITIZED") != nullptr;
}

bool locale_available(const char* name) {
  const locale_t found = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
  if (found == static_cast<locale_t>(nullptr)) return false;
  // Only whether the locale exists matters, so the handle newlocale made is freed at once.
  freelocale(found);
  return true;
}

std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& added,
    const std::vector<std::string>& removed) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // An entry's name is its text before the first '='.
    const std::string name = text.substr(0, text.find('='));
    bool dropped = false;
    for (const auto& gone : removed) dropped |= (name == gone);
    // An added name also drops the inherited entry, so the child sees it once, with the new value.
    for (const auto& set : added) dropped |= (name == set.first);
    if (!dropped) result.push_back(text);
  }
  // Added entries go last, in their given order, even when the same name is also in `removed`.
  for (const auto& [name, value] : added) result.push_back(name + "=" + value);
  return result;
}

namespace {

std::vector<std::string> child_environment(const RunOptions& options) {
  return environment_with(options.environment, options.unset);
}

std::vector<std::string> program_arguments(const RunOptions& options) {
  std::vector<std::string> arguments;
  // Order of the command line: launcher and its arguments, the emulator (only for a native cross
  // build), the program, then its arguments.
  if (!runs_natively()) {
    // Not null here, since runs_natively returned false only for a set, nonempty launcher.
    arguments.push_back(std::getenv("EXAMDRAW_LAUNCHER"));
    arguments.insert(arguments.end(), options.launcher_arguments.begin(),
                     options.launcher_arguments.end());
  }
  // A cross-built program (arm64) runs under the emulator that runs the
  // tests: a plain execve of it needs a binfmt_misc handler, which a shared
  // build machine may lack or register with flags that hand the program's
  // own bytes to it as standard input.
  if (const std::string emulator = cross_emulator(); runs_natively() && !emulator.empty()) {
    arguments.push_back(emulator);
  }
  // An empty options.program means the program under test.
  arguments.push_back(options.program.empty() ? program_path() : options.program);
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  return arguments;
}

// The texts as execve takes them: pointers into `texts`, then a null.
std::vector<char*> pointers_to(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // The pointers are valid only while `texts` lives and is unchanged. The const_cast is there
  // because the spawn interface takes char*.
  for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

double seconds(const timeval& time) {
  // For example 2 s and 500000 µs give 2.5.
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Waits for the child and tells how it ended and the processor time it used.
RunResult wait_for_child(int pid) {
  int status = 0;
  rusage usage{};
  RunResult result;
  // When wait4 fails, the default result stands: not exited, status -1, signal 0, cpu_seconds -1.
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  result.exited = WIFEXITED(status);
  // Status is -1 for a signalled child, and signal stays 0 for one that exited.
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return result;
}

}  // namespace

int spawn_program(const RunOptions& options, const ChildStreams& streams) {
  // The descriptors the program takes over reach the starter as copies that
  // stay open across exec. They are made and closed again under this lock,
  // so that no program another thread starts meanwhile inherits them (the
  // originals are closed at exec, or named in streams.close).
  static std::mutex starting;
  const std::lock_guard<std::mutex> one_at_a_time(starting);
  std::vector<int> copies;
  const auto inherited = [&copies](int fd) {
    if (fd < 0) return std::string("-1");
    // F_DUPFD 3 takes the lowest free descriptor from 3 up, so a copy never lands on a standard
    // one. It lacks close-on-exec, so the starter inherits it by the number passed as text. A
    // stream of -1 passes through as "-1".
    const int copy = fcntl(fd, F_DUPFD, 3);
    if (copy < 0) throw std::runtime_error("no copy of descriptor " + std::to_string(fd));
    copies.push_back(copy);
    return std::to_string(copy);
  };
  std::vector<std::string> arguments;
  // For a cross build the starter itself runs under the emulator, as the program does.
  if (const std::string emulator = cross_emulator(); !emulator.empty()) {
    arguments.push_back(emulator);
  }
  arguments.push_back(EXAMDRAW_TEST_STARTER);
  const auto set = [&arguments](const char* name, const std::string& value) {
    arguments.push_back(std::string(name) + "=" + value);
  };
  // The terminal is set only when one is given; the three standard streams are always named, "-1"
  // included.
  if (streams.controlling_terminal >= 0) set("terminal", inherited(streams.controlling_terminal));
  if (!options.directory.empty()) set("directory", options.directory.string());
  set("input", inherited(streams.input));
  set("output", inherited(streams.output));
  set("error", inherited(streams.error));
  if (options.input_file) set("input-file", options.input_file->string());
  for (const int fd : streams.close) set("close", std::to_string(fd));
  for (const int s : options.ignored_signals) set("ignore", std::to_string(s));
  if (options.address_space_limit != 0) {
    set("address-space", std::to_string(options.address_space_limit));
  }
  if (options.input_descriptor >= 0) set("input-descriptor", inherited(options.input_descriptor));
  if (options.output_file) {
    set("output-file", options.output_file->string());
    set("output-mode", options.output_mode == OutputMode::append       ? "append"
                       : options.output_mode == OutputMode::read_write ? "read-write"
                                                                       : "truncate");
  }
  // Flag settings take no value and are bare words.
  if (options.output_reader_gone) arguments.push_back("output-reader-gone");
  for (const int fd : options.closed_descriptors) set("closed", std::to_string(fd));
  if (options.file_size_limit) set("file-size", std::to_string(*options.file_size_limit));
  // A session with a controlling terminal is already a session of its own.
  if (options.without_terminal && streams.controlling_terminal < 0) {
    arguments.push_back("new-session");
  }
  if (options.remove_directory) arguments.push_back("remove-directory");
  // Separates the starter's settings from the program's command line, so a program argument shaped
  // like name=value is never read as a setting.
  arguments.push_back("--");
  const std::vector<std::string> program = program_arguments(options);
  arguments.insert(arguments.end(), program.begin(), program.end());

  const std::vector<std::string> environment = child_environment(options);
  const std::vector<char*> argv = pointers_to(arguments);
  const std::vector<char*> envp = pointers_to(environment);
  pid_t child = -1;
  // argv[0], the emulator or the starter, is used as a path; posix_spawn does not search PATH.
  const int error = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data());
  // The copies are closed whether or not the spawn worked, and before the lock is released.
  for (const int copy : copies) close(copy);
  if (error != 0) throw std::runtime_error("posix_spawn failed: " + std::string(strerror(error)));
  return child;
}

RunResult run_program(const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Closed at exec: a program another thread starts meanwhile must not hold
  // this run's pipes open, or this run's reader waits for that program too.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // The child takes the read end of the input pipe and the write ends of the output pipes. All six
  // ends are named for closing, so the child keeps no second copy of any.
  const pid_t child = spawn_program(options, {.input = in_pipe[0],
                                              .output = out_pipe[1],
                                              .error = err_pipe[1],
                                              .close = {in_pipe[0], in_pipe[1], out_pipe[0],
                                                        out_pipe[1], err_pipe[0], err_pipe[1]}});
  // The parent drops the child's ends, or its reads would never see end of file and the child
  // would never see the end of its input.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  // Feed the input and collect both outputs together, so that neither side
  // can block the other on a full pipe.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  // With SIGPIPE ignored, writing to a child that stopped reading fails with a negative result
  // instead of killing the tests, and that closes the input below.
  std::size_t fed = 0;
  int input_fd = in_pipe[1];
  // With nothing to feed, or input from a file, the write end closes at once, so the child finds
  // end of file immediately.
  if (options.input_file || options.input.empty()) {
    close(input_fd);
    input_fd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + run_limit(options.timeout_seconds);
  bool out_open = true, err_open = true;
  // The loop ends when both outputs reach end of file. Input that is still unwritten by then is
  // closed after the loop.
  while (out_open || err_open) {
    pollfd fds[3];
    int count = 0;
    // The poll set is rebuilt each turn from the streams still open.
    if (out_open) fds[count++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[count++] = {err_pipe[0], POLLIN, 0};
    if (input_fd >= 0) fds[count++] = {input_fd, POLLOUT, 0};
    // On timeout the child is killed and what it wrote since the last read is left unread. The
    // wait below then reports signal 9 and exited false.
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      break;
    }
    // The 200 ms poll timeout checks the deadline at least that often when nothing happens, and a
    // failed poll is simply retried.
    if (poll(fds, static_cast<nfds_t>(count), 200) <= 0) continue;
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == input_fd) {
        // Writes what the pipe accepts, and a partial write moves `fed` on.
        const ssize_t n = write(input_fd, options.input.data() + fed, options.input.size() - fed);
        if (n > 0) fed += static_cast<std::size_t>(n);
        if (n < 0 || fed == options.input.size()) {
          close(input_fd);
          input_fd = -1;
        }
        continue;
      }
      char buffer[65536];
      // A read of 0 (end of file, which a hang-up also wakes for) or an error closes that stream
      // for the loop.
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == out_pipe[0] ? result.out : result.err;
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
      } else {
        (fds[i].fd == out_pipe[0] ? out_open : err_open) = false;
      }
    }
  }
  if (input_fd >= 0) close(input_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  // The child is reaped only after both outputs closed or it was killed. Only the end fields are
  // copied, so the collected output stays.
  const RunResult end = wait_for_child(child);
  result.exited = end.exited;
  result.status = end.status;
  result.signal = end.signal;
  result.cpu_seconds = end.cpu_seconds;
  return result;
}

int start_program(const RunOptions& options) {
  // Empty streams are all -1: null device for each standard stream, no terminal, nothing to close.
  return spawn_program(options, {});
}

RunResult wait_for_program(int pid) {
  return wait_for_child(pid);
}

char process_state(int pid) {
  const std::string pid_text = std::to_string(pid);
  // A process that is gone has no such file, and read_file then gives an empty text, so the guard
  // below returns 0.
  const std::string fields = read_file("/proc/" + pid_text + "/task/" + pid_text + "/stat");
  // The state follows the name, which is in parentheses and may hold any byte.
  const std::size_t end_of_name = fields.rfind(')');
  // For example "42 (a) b) S 1 ..." ends its name at the last ')', and the state "S" is two
  // characters past it.
  if (end_of_name == std::string::npos || end_of_name + 2 >= fields.size()) return 0;
  return fields[end_of_name + 2];
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "examdraw-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern becomes the created directory's name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Restores the owner's rights on the directory itself, not on anything inside it, so that a test
  // that took them away does not stop the removal. Errors are ignored because a destructor must
  // not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened gives an empty text, not an error.
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  // Any earlier content is cut away, and a failure to open or write goes unreported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string result_file_name(const std::string& group_code) {
  std::string padded = group_code;
  // Pads with spaces to 6 characters or cuts to 6: "AB" becomes "AB    " and "ABCDEFGHIJ" becomes
  // "ABCDEF".
  padded.resize(6, ' ');
  return "Numere de ordine - Grupa " + padded + ".rez";
}

}  // namespace e2e
