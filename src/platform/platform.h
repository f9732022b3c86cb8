// The only interface between examdraw and the operating system.
//
// Every function here is implemented once per OS (posix/ and win32/, chosen by
// CMake). The functions report; they never print and never end the process on
// their own (except exit_process). A failing call returns the OS error code it
// read right after the failure; the layers above decide which diagnostic it
// deserves, through classify_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An open file, device or standard stream. Opaque to the portable code.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

// ---------------------------------------------------------------------------
// Errors

// The few kinds of open failure the program tells apart. Every OS code maps
// onto exactly one of them; unknown codes are `other`.
enum class ErrorKind {
  not_found,       // file or path not found, not a directory
  access_denied,   // access denied, write-protected, read-only file system, is a directory
  no_device,       // no such drive or device
  bad_name,        // invalid or too long name
  too_many_files,  // per-process or system file table full
  sharing,         // another process holds the file (lock or share mode)
  other,
};

ErrorKind classify_error(std::uint32_t os_code);

// The OS's own message text for a code, without a trailing line end, in `out`;
// returns its length, 0 when the OS has no text for it or the text does not
// fit. Allocates nothing, so that a failure report can ask for it.
std::size_t error_text(std::uint32_t os_code, char* out, std::size_t capacity);

// ---------------------------------------------------------------------------
// Files and standard handles

enum class Access { read_write, read_only };
enum class Disposition { open_or_create, open_existing };
// Which way the stream that opens the object moves its bytes.
enum class Direction { input, output };

// `disk` is a regular file only: what the cut after the first record and the
// give-back of unread input apply to.
enum class HandleType { disk, character, pipe, unknown };

struct OpenResult {
  Handle handle = kNoHandle;  // kNoHandle on failure
  std::uint32_t error = 0;    // OS code of the failure
  // What was opened, when the open learned it on the way; unknown otherwise
  // (handle_type tells).
  HandleType type = HandleType::unknown;
};

// Opens (or creates) a file without changing its content, positioned at its
// start. While it stays open, no other process can open it for writing through
// this function (Windows: share mode FILE_SHARE_READ; POSIX: a whole-file lock
// on the open file description, a write lock for read_write and a read lock
// for read_only, taken on regular files without waiting). When another process
// holds the file that way, the open fails with an error classified `sharing`.
// A directory is never opened: it fails with an error classified
// `access_denied`, for either access. On Windows a name that the system would
// take for something other than that file (windows_file_names.h: a stray
// colon, a device in a folder) fails, before anything is opened, with an
// error classified `bad_name`.
//
// `access` is what a regular file is opened with. An existing object that is
// not a regular file (on POSIX a FIFO or a device) is opened the way the
// stream uses it instead: for reading only for `input`, so that the end of
// the writer's data is seen; for writing only for `output` (a FIFO then waits
// for its reader to open it, and the bytes go to that reader), and for
// reading only, without waiting, when `access` is read_only (the stream takes
// no bytes then). Windows opens every object as `access` says: a pipe's client
// end never holds the other end.
OpenResult open_file(const std::string& name, Access access, Disposition disposition,
                     Direction direction);

// The name under which open_file reaches the null device (every byte written
// is taken and dropped, every read finds end of data).
std::string null_device_name();

// The absolute form of `name`, made against the current directory the way the
// OS does it textually (no symbolic links followed). Empty when the OS cannot
// make one or it would need 257 characters or more. For showing a name only:
// the text may name another file than `name` does (a symbolic link before
// "..", a folder name that the Windows ANSI code page cannot spell).
std::string absolute_path(const std::string& name);

HandleType handle_type(Handle handle);

// Whether every write through the handle goes to the end of the file,
// wherever the handle's position stands: a file opened for appending (POSIX
// O_APPEND; on Windows a handle granted appending but not writing, the only
// form of appending a handle itself shows). Others may append to such a file
// at the same time, so its length is not ours to set. False when it cannot be
// told.
bool appends_at_end(Handle handle);

enum class StandardStream { input, output, error };

// The process's standard handle, or kNoHandle when it is not usable: invalid
// on Windows; on POSIX a descriptor 0, 1 or 2 that was closed when the process
// started (start_process then holds it with the null device, so that no file
// opened later takes that number and is mistaken for a standard stream).
Handle standard_handle(StandardStream which);

// Opens the console itself, used when a standard handle is not usable:
// "CONIN$" or "CONOUT$" on Windows, the controlling terminal on POSIX (which
// fails as "no such device" when the process has none). Never creates
// anything; access and disposition are those of open_file.
OpenResult open_console(StandardStream which, Access access, Disposition disposition);

// Hands all `size` bytes to the OS at the current position, continuing
// partial writes and retrying interrupted ones, in calls of at most 262144
// bytes. On failure, `written` tells how many bytes the OS took before it
// refused and the OS code is returned; 0 means success.
struct WriteResult {
  std::uint32_t error = 0;
  std::size_t written = 0;
};
WriteResult write_bytes(Handle handle, const char* bytes, std::size_t size);

// Cuts the file at its current position. `known_position`, when not negative,
// is that position as the caller knows it, which spares asking the OS for it.
// Returns 0 or the OS code.
std::uint32_t truncate_at_position(Handle handle, std::int64_t known_position);

// Takes back the last `count` bytes that a failed write_bytes left on a disk
// file, so that the file does not end in a torn record: when those bytes are
// the end of the file, cuts the file where they began and moves the position
// there; bytes that overwrote older content further inside stay. Returns 0 or
// the OS code.
std::uint32_t take_back_bytes(Handle handle, std::size_t count);

// Moves the file position by `offset` bytes from where it is (may be
// negative). Returns 0 or the OS code.
std::uint32_t move_position(Handle handle, std::int64_t offset);

// Reads at most `capacity` bytes, waiting for them as long as it takes, also
// on a handle set not to wait (its "no data yet" is no failure). Tells end of
// data and failure apart; an OS read abandoned because of a console event is
// reported as `aborted`.
struct ReadResult {
  enum class Outcome { data, end_of_data, failed, aborted } outcome = Outcome::data;
  std::size_t count = 0;
  std::uint32_t error = 0;
};
ReadResult read_bytes(Handle handle, char* buffer, std::size_t capacity);

// Closes a handle. Returns 0 or the OS code.
std::uint32_t close_handle(Handle handle);

// Appends the bytes to the named file (created if missing), used for the
// diagnostic log. Returns false when it could not be done.
bool append_to_file(const std::string& name, std::string_view bytes);

// Reopens the standard error stream onto the named file in append mode.
bool redirect_standard_error(const std::string& name);

// Writes to standard error; failures are ignored (there is nowhere to report them).
void write_standard_error(std::string_view bytes);

// ---------------------------------------------------------------------------
// Clocks

// Whole seconds since 1970-01-01 00:00:00 UTC as a signed 32-bit value, -1
// when the OS cannot give it.
std::int32_t calendar_seconds();

// Wall-clock milliseconds elapsed since start_process (monotonic clock).
std::uint32_t elapsed_milliseconds();

// The stamp uses the fields down to the second; finer ones are not read.
struct LocalTime {
  std::int16_t year, month, day, hour, minute, second;
};
LocalTime local_time();

// ---------------------------------------------------------------------------
// Environment and process

std::optional<std::string> environment_variable(const char* name);

// Called first thing at start-up: takes the reading the elapsed clock counts
// from, and makes a write into a pipe without reader (or past the file-size
// limit) fail with an error code instead of ending the process. On POSIX it
// also holds every standard descriptor that is closed (see standard_handle).
void start_process();

// Double precision, round to nearest, every floating-point exception masked.
void set_floating_point_environment();

// Asks the OS not to show its own error dialog boxes (no-op where there are none).
void suppress_error_dialogs();

// Gives the processor away once (a zero-length sleep).
void yield_processor();

// Ends the process at once with the status. POSIX passes on the low 8 bits.
[[noreturn]] void exit_process(std::uint32_t status);

// ---------------------------------------------------------------------------
// Console events, processor exceptions and the stack walk
//
// Used only when the process is ending. Whatever here runs after a failure
// (the exception route, the walk, the descriptions) takes no lock that the
// interrupted run may hold and allocates no memory through the C library
// allocator, except where a contract says otherwise.

// The console's control events that end the program. Any other event (log-off,
// shut-down, terminate requests) keeps the OS default handling.
enum class ConsoleEvent { control_c, control_break, window_close };

using ConsoleEventHandler = void (*)(ConsoleEvent event);

// Delivers control-C, control-BREAK and the closing of the console to
// `handler`, which interrupts the run wherever it is (usually waiting for an
// answer) and must end the process: POSIX calls it in a signal handler on the
// run's thread, Windows on a thread of its own after stopping the run's
// thread. Either way the run never goes on, and the handler may use only what
// start-up put in place and async-signal-safe calls. Must be called once, at
// start-up, on the run's thread. An event that the process was started with the
// instruction to ignore (on POSIX: its signal's disposition is "ignore" at this
// call) stays ignored and never reaches the handler. Returns false when the OS refused; the events
// then keep their default.
bool watch_console_events(ConsoleEventHandler handler);

// Exception codes, in the numbering of the Windows exception records. Every OS
// reports its processor exceptions in these codes; an OS event that has no
// counterpart gets a code of its own outside this list.
namespace exception_code {
inline constexpr std::uint32_t access_violation = 0xC0000005u;
inline constexpr std::uint32_t datatype_misalignment = 0x80000002u;
inline constexpr std::uint32_t breakpoint = 0x80000003u;
inline constexpr std::uint32_t single_step = 0x80000004u;
inline constexpr std::uint32_t array_bounds_exceeded = 0xC000008Cu;
inline constexpr std::uint32_t float_denormal_operand = 0xC000008Du;
inline constexpr std::uint32_t float_divide_by_zero = 0xC000008Eu;
inline constexpr std::uint32_t float_inexact_result = 0xC000008Fu;
inline constexpr std::uint32_t float_invalid_operation = 0xC0000090u;
inline constexpr std::uint32_t float_overflow = 0xC0000091u;
inline constexpr std::uint32_t float_stack_check = 0xC0000092u;
inline constexpr std::uint32_t float_underflow = 0xC0000093u;
inline constexpr std::uint32_t integer_divide_by_zero = 0xC0000094u;
inline constexpr std::uint32_t integer_overflow = 0xC0000095u;
inline constexpr std::uint32_t privileged_instruction = 0xC0000096u;
inline constexpr std::uint32_t in_page_error = 0xC0000006u;
inline constexpr std::uint32_t illegal_instruction = 0xC000001Du;
inline constexpr std::uint32_t noncontinuable_exception = 0xC0000025u;
inline constexpr std::uint32_t stack_overflow = 0xC00000FDu;
inline constexpr std::uint32_t invalid_disposition = 0xC0000026u;
}  // namespace exception_code

// Code addresses of a call chain, innermost first.
inline constexpr std::size_t kMaxStackFrames = 20;
struct StackFrames {
  std::uintptr_t pc[kMaxStackFrames] = {};
  std::size_t count = 0;
};

struct ProcessorException {
  std::uint32_t code = 0;  // see exception_code
  StackFrames frames;      // the faulting instruction first, then its callers
};

// Must not return: it reports and ends the process.
using ProcessorExceptionHandler = void (*)(const ProcessorException& exception);

// Routes the processor exceptions of the calling thread (the run's) to
// `handler`, which runs on a stack of its own, so that a stack overflow can be
// reported too. The OS default handling is restored before the handler is
// called: a second exception while reporting ends the process the default way,
// and so does a report still unfinished after `report_seconds` (it can hang
// only on a lock the interrupted code held).
void catch_processor_exceptions(ProcessorExceptionHandler handler, unsigned report_seconds);

// Whether a handler has interrupted the run (a processor exception, a console
// event): set before the handler is called and never cleared, since such a
// handler ends the process. The interrupted code may be inside the allocator,
// so reports take reserved memory from then on. Async-signal-safe.
bool run_interrupted();

// Sets up, once at start-up, whatever the stack walk cannot set up later
// inside a handler that interrupted the run (Windows: the heap that
// libbacktrace allocates from); may do nothing. Cheap: no debug information is
// read (that happens at the first description, on failure).
void prepare_stack_walk();

// The calling function's own code address first, then its callers'. Empty
// when the OS has no stack-walking service.
void capture_stack(StackFrames& frames);

// One routine active at a code address, as the program's debug information
// names it: the routine in the language's own spelling (demangled; inside an
// exception handler, where demangling could need the allocator, its linkage
// name may be given instead), the source file as recorded at build time (full
// path), the line.
struct CodeLocation {
  std::string_view routine;  // empty when unknown
  std::string_view source;   // empty when unknown
  std::uint32_t line = 0;    // 0 when unknown
};

// Returns true to stop the visit.
using CodeLocationVisitor = bool (*)(const CodeLocation& location, void* context);

// Calls `visit` for each routine active at `pc`, the innermost inlined routine
// first and the routine of the physical frame last; not at all when nothing is
// known. The views are valid only during the call. May allocate (demangling),
// except inside an exception handler.
void describe_code_address(std::uintptr_t pc, CodeLocationVisitor visit, void* context);

// The path of the executable or library containing `pc`, copied into `out`
// (cut to `capacity`); returns its length, 0 when unknown.
std::size_t image_path(std::uintptr_t pc, char* out, std::size_t capacity);

}  // namespace platform
