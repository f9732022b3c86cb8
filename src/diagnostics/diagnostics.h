// Failure reporting and termination: the diagnostic line, the traceback, the
// exit status, and the one way out of the process.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/events.h"
#include "platform/exceptions.h"

namespace diagnostics {

// Status codes: the top two bits are the severity class, the low 16 bits the
// error number shown to the user.
enum class Severity : std::uint32_t { success = 0, info = 1, error = 2, severe = 3 };

constexpr std::uint32_t make_status(Severity severity, std::uint16_t number) {
  return (static_cast<std::uint32_t>(severity) << 30) | number;
}
constexpr std::uint32_t severe_status(std::uint16_t number) {
  return make_status(Severity::severe, number);
}
constexpr Severity severity_of(std::uint32_t status) {
  return static_cast<Severity>(status >> 30);
}
constexpr std::uint16_t number_of(std::uint32_t status) {
  return static_cast<std::uint16_t>(status & 0xFFFFu);
}

// Error numbers the program produces.
namespace error {
inline constexpr std::uint16_t permission_denied = 9;
inline constexpr std::uint16_t record_too_long = 22;
inline constexpr std::uint16_t end_of_file = 24;
inline constexpr std::uint16_t close_failed = 28;
inline constexpr std::uint16_t file_not_found = 29;
inline constexpr std::uint16_t open_failed = 30;
inline constexpr std::uint16_t write_failed = 38;
inline constexpr std::uint16_t read_failed = 39;
inline constexpr std::uint16_t out_of_memory = 41;
inline constexpr std::uint16_t no_such_device = 42;
inline constexpr std::uint16_t bad_file_name = 43;
inline constexpr std::uint16_t write_to_read_only = 47;
inline constexpr std::uint16_t syntax_error = 59;
inline constexpr std::uint16_t conversion_error = 64;
inline constexpr std::uint16_t array_size_overflow = 179;
inline constexpr std::uint16_t console_event = 200;
}  // namespace error

// One value for a "%d" or "%s" placeholder of a catalogue text.
struct Argument {
  Argument(std::int64_t number) : is_number(true), number(number) {}
  Argument(std::int32_t number) : is_number(true), number(number) {}
  Argument(std::string_view text) : is_number(false), text(text) {}
  Argument(const char* text) : is_number(false), text(text) {}
  Argument(const std::string& text) : is_number(false), text(text) {}
  bool is_number;
  std::int64_t number = 0;
  std::string_view text;
};

// Formats and emits the diagnostic line (and, for a severe status, the
// traceback). A severe status then ends the process through end_run; any other
// status returns.
void issue_diagnostic(std::uint32_t status, std::initializer_list<Argument> arguments = {});

// issue_diagnostic for a severe status, for callers that must not go on.
[[noreturn]] void fail(std::uint16_t error_number, std::initializer_list<Argument> arguments = {});

// A failed stream operation, as the stream layer describes it.
struct StreamFailure {
  std::uint16_t error_number;
  std::int32_t unit;
  std::string_view name;                  // the stream's stored name
  std::optional<std::uint32_t> os_error;  // the OS code the stream held
  // A read at a terminal that may have failed because the terminal went away,
  // a moment before its hang-up event.
  bool may_precede_hang_up = false;
};

// The stream-failure report: the OS error line first when the stream held an
// OS error code, then the severe diagnostic naming the unit and the stream's
// stored name. A failure that may precede a hang-up first waits for the event
// (termination.cpp).
[[noreturn]] void report_stream_failure(const StreamFailure& failure);

// The ways out of the process; termination.cpp describes them all.

// The termination sequence after a severe diagnostic: closes every open
// stream (once per process), then ends the process with the status as its
// exit status.
[[noreturn]] void end_run(std::uint32_t status);

// The normal end: closes the streams that are still open, exit status 0.
[[noreturn]] void finish_run();

// The stream layer registers how every open stream is closed, so that
// termination can close them without depending on it; at start-up, before
// any handler is installed. The closer closes every open stream with its
// default disposition and skips a stream the run marked as in use (a handler
// that interrupted the run meets console input in use while the run waits for
// an answer). It may run inside such a handler: it releases no memory and
// takes no lock. It reports nothing and calls nothing of this layer: it
// returns its first close failure, which the ending reports without the OS
// error line before it ends the process with status 28.
using CloseAllStreams = std::optional<StreamFailure> (*)();
void register_stream_closer(CloseAllStreams closer);

// The grace window of a console input read that failed at a terminal: gives
// the terminal's hang-up event the moment by which it may follow the failure.
void wait_for_hang_up_event();

// Start-up, in this order, before the run: console events go to
// on_console_event; the error-dialog switch is applied; the stack walk is
// prepared and processor exceptions of the run go to on_processor_exception.
void install_console_event_handler();
void apply_error_dialog_switch();
void install_processor_exception_handler();

// A console control event: the error-class diagnostic 200 naming the event,
// the stream closing, and the end of the process with the event's status (0
// control-C, 1 control-BREAK, 2 window-CLOSE).
[[noreturn]] void on_console_event(platform::ConsoleEvent event);

// A processor exception of the run: its severe diagnostic with a traceback
// from the faulting instruction, then end_run with its status.
[[noreturn]] void on_processor_exception(const platform::ProcessorException& exception);

// The error number a processor exception is reported with (157 to 172).
std::uint16_t exception_error_number(std::uint32_t exception_code);

}  // namespace diagnostics
