// Starts one program for the end-to-end tests' harness (tests/e2e/program.cpp)
// from a process of one thread. The harness may start programs from several
// threads at once; the child of a fork there may only run until its exec,
// since another thread may have held a lock at the fork that the child would
// wait for forever. That covers the harness's own locks but not an
// emulator's: under qemu-user every call the child makes on a descriptor goes
// through qemu's lock of its descriptor table, which another thread can hold
// at the fork. So the harness's child only runs this starter, which sets the
// program's start up here, alone, and then runs it in its place.
//
//   examdraw_test_starter [SETTING=VALUE | FLAG]... -- PROGRAM [ARGUMENT...]
//
// The descriptors it names are inherited from the harness; the program gets
// the environment the starter got. Settings, applied in this order:
//   terminal=FD        a session of its own whose controlling terminal is FD
//   directory=PATH     the working directory
//   input=FD output=FD error=FD   standard input, output, error (-1: /dev/null)
//   input-file=PATH    standard input from this file instead
//   close=FD           a descriptor the program must not keep (repeatable)
//   ignore=SIGNAL      a signal ignored at the start (repeatable); the ones
//                      the program handles start at their default action,
//                      and no signal is blocked
//   address-space=BYTES, input-descriptor=FD, output-file=PATH,
//   output-mode=truncate|append|read-write, output-reader-gone,
//   closed=FD (0, 1 or 2; repeatable), file-size=BYTES, new-session,
//   remove-directory   as the harness's RunOptions say
// Any failure ends it with status 127 before the program runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void give_up() {
  _exit(127);
}

struct Setup {
  int terminal = -1;
  std::string directory;
  int input = -1;
  int output = -1;
  int error = -1;
  std::string input_file;
  std::vector<int> close;
  std::vector<int> ignored;
  std::uint64_t address_space = 0;
  int input_descriptor = -1;
  std::string output_file;
  std::string output_mode = "truncate";
  bool output_reader_gone = false;
  std::vector<int> closed;
  bool file_size_limited = false;
  std::uint64_t file_size = 0;
  bool new_session = false;
  bool remove_directory = false;
};

std::uint64_t number(std::string_view text) {
  if (text.empty()) give_up();
  std::uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') give_up();
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return value;
}

int descriptor(std::string_view text) {
  return text == "-1" ? -1 : static_cast<int>(number(text));
}

// Reads the settings; returns the index of the program's path.
int read_setup(int argc, char** argv, Setup& setup) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") return i + 1 < argc ? i + 1 : (give_up(), 0);
    const std::size_t equals = word.find('=');
    const std::string_view key = word.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? "" : word.substr(equals + 1);
    if (key == "terminal")
      setup.terminal = descriptor(value);
    else if (key == "directory")
      setup.directory = value;
    else if (key == "input")
      setup.input = descriptor(value);
    else if (key == "output")
      setup.output = descriptor(value);
    else if (key == "error")
      setup.error = descriptor(value);
    else if (key == "input-file")
      setup.input_file = value;
    else if (key == "close")
      setup.close.push_back(descriptor(value));
    else if (key == "ignore")
      setup.ignored.push_back(descriptor(value));
    else if (key == "address-space")
      setup.address_space = number(value);
    else if (key == "input-descriptor")
      setup.input_descriptor = descriptor(value);
    else if (key == "output-file")
      setup.output_file = value;
    else if (key == "output-mode")
      setup.output_mode = value;
    else if (key == "output-reader-gone")
      setup.output_reader_gone = true;
    else if (key == "closed")
      setup.closed.push_back(descriptor(value));
    else if (key == "file-size")
      setup.file_size_limited = true, setup.file_size = number(value);
    else if (key == "new-session")
      setup.new_session = true;
    else if (key == "remove-directory")
      setup.remove_directory = true;
    else
      give_up();
  }
  give_up();
}

// `from` becomes standard descriptor `to`; -1 is the null device.
void take_standard(int from, int to) {
  const int fd = from >= 0 ? from : open("/dev/null", to == 0 ? O_RDONLY : O_WRONLY);
  if (fd < 0 || dup2(fd, to) < 0) give_up();
  // dup2 onto itself keeps a close-at-exec flag the descriptor had.
  if (fd == to && fcntl(to, F_SETFD, 0) != 0) give_up();
  if (from < 0 && fd > 2) close(fd);
}

void set_limit(int resource, std::uint64_t bytes) {
  const rlimit limit{bytes, bytes};
  if (setrlimit(resource, &limit) != 0) give_up();
}

}  // namespace

int main(int argc, char** argv) {
  Setup setup;
  const int program = read_setup(argc, argv, setup);

  if (setup.terminal >= 0 && (setsid() < 0 || ioctl(setup.terminal, TIOCSCTTY, 0) != 0)) {
    give_up();
  }
  if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) give_up();
  int input = setup.input;
  if (!setup.input_file.empty() && (input = open(setup.input_file.c_str(), O_RDONLY)) < 0) {
    give_up();
  }
  take_standard(input, 0);
  take_standard(setup.output, 1);
  take_standard(setup.error, 2);
  // The descriptors inherited for the standard ones, and those named.
  for (const int fd : {input, setup.output, setup.error, setup.terminal}) {
    if (fd > 2) close(fd);
  }
  for (const int fd : setup.close) {
    if (fd > 2) close(fd);
  }
  // No core files from the runs that end by a signal on purpose; and the
  // program must not rely on inherited dispositions or a mask the test has.
  set_limit(RLIMIT_CORE, 0);
  for (const int s : {SIGINT, SIGQUIT, SIGHUP, SIGSEGV, SIGPIPE, SIGXFSZ}) signal(s, SIG_DFL);
  for (const int s : setup.ignored) signal(s, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  if (setup.address_space != 0) set_limit(RLIMIT_AS, setup.address_space);
  if (setup.input_descriptor >= 0) {
    if (dup2(setup.input_descriptor, 0) < 0) give_up();
    if (setup.input_descriptor > 2) close(setup.input_descriptor);
  }
  if (!setup.output_file.empty()) {
    int flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (setup.output_mode == "append") flags = O_WRONLY | O_CREAT | O_APPEND;
    if (setup.output_mode == "read-write") flags = O_RDWR | O_CREAT;
    const int fd = open(setup.output_file.c_str(), flags, 0666);
    if (fd < 0 || dup2(fd, 1) < 0) give_up();
    close(fd);
  }
  if (setup.output_reader_gone) {
    int gone[2];
    if (pipe(gone) != 0 || dup2(gone[1], 1) < 0) give_up();
    close(gone[0]);
    close(gone[1]);
  }
  for (const int fd : setup.closed) close(fd);
  if (setup.file_size_limited) set_limit(RLIMIT_FSIZE, setup.file_size);
  if (setup.new_session && setsid() < 0) give_up();
  if (setup.remove_directory && rmdir(setup.directory.c_str()) != 0) give_up();
  execv(argv[program], argv + program);
  give_up();
}
