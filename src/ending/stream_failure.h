// The stream-failure report: the one way a failed stream operation ends the
// run.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ending {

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

// The OS error line first when the stream held an OS error code, then the
// severe diagnostic naming the unit and the stream's stored name, then the
// end of the run. A failure that may follow a console event first lets the
// event end the run (termination.cpp).
[[noreturn]] void report_stream_failure(const StreamFailure& failure);

}  // namespace ending
