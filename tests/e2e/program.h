// Runs the built program as a child process with real pipes and files.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The program under test: EXAMDRAW_UNDER_TEST from the environment when set
// (for instance a Windows executable), otherwise the native build. When
// EXAMDRAW_LAUNCHER is set (for instance a path to wine), the program is
// started through it.
std::string program_path();
bool runs_natively();  // no launcher: POSIX-only checks make sense
// The emulator that runs a cross-built POSIX program and its tests (qemu-user
// for arm64), empty for a program of this machine. Such a program still runs
// natively in the sense above; only what emulation cannot show is skipped.
std::string cross_emulator();
// What the program under test is, for the checks that differ: the native
// build, a Windows executable (under wine) or the WebAssembly build under node
// (EXAMDRAW_PROGRAM_KIND=node, with node as the launcher). A launcher without
// a kind runs a Windows executable.
enum class ProgramKind { native, windows, node };
ProgramKind program_kind();
// What the node program cannot do as the native program does, because node
// cannot give it (docs/building-and-testing.md lists each with why). A test
// of one skips under node with node_lacks(it) as its reason.
enum class NodeDifference {
  file_locks,               // two runs for one group write one file together
  fifo_result_left_unread,  // ends 0 though its reader left the table unread
  fifo_diagnostic_file,     // a FIFO log without a reader holds the error path
  ignored_signals,          // signals ignored at start are reset by node
  null_device_both_ways,    // /dev/null open both ways is taken for closed
  output_onto_result_file,  // standard output onto the result file: not seen
  names_not_utf8,           // a name's bytes that are not UTF-8 become U+FFFD
  console_output_not_cut,   // console output onto a longer file is not cut
};
std::string node_lacks(NodeDifference difference);

// How many times longer than natively a run may take here: 1 for a native
// program, 3 under wine or node, 5 for a cross-built program under qemu-user
// (the tests themselves run under it too); EXAMDRAW_TIME_FACTOR, a whole
// number, overrides it. Every per-run limit of the harness is a native limit
// times this, so that one setting follows the emulation.
int time_factor();
// A limit of `native_seconds` on this machine, for what a test waits for.
std::chrono::seconds run_limit(int native_seconds);
// CI=true: CI installs every optional tool, so a test that misses one fails
// there instead of skipping.
bool every_tool_required();
// Whether the program under test is built with a sanitizer, whose run-time
// needs more of the system (address space, descriptors) than the program.
bool sanitized_program();
// Whether this system has the locale (for instance "ro_RO.UTF-8"), which a
// test must check before it runs the program in it.
bool locale_available(const char* name);
// The program for a test that preloads a library: the one under test when
// EXAMDRAW_UNDER_TEST is set, otherwise a dynamically linked native build
// (the shipped one is static, and no preload reaches it).
std::string preloadable_program_path();

// How standard output is opened onto a file: like the shell's `>`, `>>` and
// `1<>` (for reading and writing, nothing cut).
enum class OutputMode { truncate, append, read_write };

struct RunOptions {
  // Another executable in place of the program under test (started through
  // the same launcher), and the arguments it is given.
  std::string program;
  std::vector<std::string> arguments;
  // Given to the launcher (node, wine) before the program; none natively.
  std::vector<std::string> launcher_arguments;
  std::string input;  // written to standard input, which is then closed
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::vector<std::string> unset;                                // removed
  std::filesystem::path directory;                               // working directory
  // Standard input from this file instead of a pipe (input is then ignored).
  std::optional<std::filesystem::path> input_file;
  // Natively; run_limit() makes it the limit here.
  int timeout_seconds = 60;
  // Address space the program may use, in bytes (0: no limit); POSIX only.
  std::uint64_t address_space_limit = 0;
  // Standard output onto this file instead of a pipe, opened as OutputMode says.
  std::optional<std::filesystem::path> output_file;
  OutputMode output_mode = OutputMode::truncate;
  // Standard output into a pipe whose reader has already gone.
  bool output_reader_gone = false;
  // Standard input is this descriptor of the test process, sharing its file
  // position, so that what the program leaves unread can be seen afterwards
  // (input and input_file are then ignored); -1: not used.
  int input_descriptor = -1;
  // Standard descriptors (0, 1, 2) closed when the program starts.
  std::vector<int> closed_descriptors;
  // Largest file the program may write, in bytes; POSIX only.
  std::optional<std::uint64_t> file_size_limit;
  // A session of its own without a controlling terminal, so that the program
  // cannot open one whatever terminal the tests run on.
  bool without_terminal = false;
  // The working directory is removed once the program is in it (it must be
  // empty): the program's current directory then no longer exists.
  bool remove_directory = false;
  // Signals ignored when the program starts, as nohup or a shell's background
  // job would leave them.
  std::vector<int> ignored_signals;
};

struct RunResult {
  bool exited = false;  // false: ended by a signal (or killed on timeout)
  int status = -1;      // exit status when exited
  int signal = 0;       // the signal otherwise
  std::string out;      // standard output
  std::string err;      // standard error
  // Processor time, user and system, that the process used (from wait4); that
  // of the launcher when there is one.
  double cpu_seconds = -1;
};

RunResult run_program(const RunOptions& options);

// The descriptors of the test process that become the child's standard input,
// output and error (-1: the null device), the test's own descriptors the
// child must not keep, and a terminal to be the controlling terminal of the
// child's new session (-1: none).
struct ChildStreams {
  int input = -1;
  int output = -1;
  int error = -1;
  std::vector<int> close;
  int controlling_terminal = -1;
};

// The one place a test starts the program. The child gets its session and
// terminal, working directory, limits, standard descriptors (standard input
// from options.input_file when set), the default action for every signal the
// program handles (except options.ignored_signals, ignored) and an empty
// signal mask, no core files, then the other
// options; it runs program_path() (through the launcher, if any) with the
// environment of the options. Returns the process id, a child of this process.
// The child is set up by a starter of one thread (tests/e2e/starter/), which
// posix_spawn runs and which then runs the program in its place: a test may
// start programs from several threads, also under an emulator.
int spawn_program(const RunOptions& options, const ChildStreams& streams);

// This process's environment with `added` set and `removed` taken out, as
// NAME=value entries for a child.
std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& added,
    const std::vector<std::string>& removed);

// Starts the program without waiting for it: standard input from input_file
// (or /dev/null), standard output (unless output_file) and error to /dev/null.
// Returns its process id; wait_for_program collects its end.
int start_program(const RunOptions& options);
RunResult wait_for_program(int pid);

// The state letter of the process's main thread as /proc shows it (R, S, D,
// Z, ...), or 0 when the process is gone.
char process_state(int pid);

// A fresh directory, removed with its content at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

// "Numere de ordine - Grupa " + the 6-character padded group code + ".rez"
std::string result_file_name(const std::string& group_code);

}  // namespace e2e
