// Issuing a diagnostic: the line, the traceback of a severe one, and the
// stream-failure report, the one way a stream failure ends the run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/status.h"

namespace diagnostics {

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
  // A read of console input that failed or met the end at a terminal, or
  // that the OS abandoned: what a console event may do to the run before its
  // handler runs.
  bool may_follow_console_event = false;
};

// The stream-failure report: the OS error line first when the stream held an
// OS error code, then the severe diagnostic naming the unit and the stream's
// stored name. A failure that may follow a console event first lets the
// event end the run (termination.cpp).
[[noreturn]] void report_stream_failure(const StreamFailure& failure);

}  // namespace diagnostics
