#include <atomic>
#include <string>

#include "diagnostics/catalogue.h"
#include "diagnostics/diagnostics.h"
#include "platform/platform.h"

namespace diagnostics {

namespace {

std::atomic<CloseAllStreams> registered_closer{nullptr};
std::atomic_flag termination_started = ATOMIC_FLAG_INIT;

}  // namespace

void register_stream_closer(CloseAllStreams closer) { registered_closer.store(closer); }

void close_streams_once() {
  if (termination_started.test_and_set()) return;
  if (const CloseAllStreams closer = registered_closer.load()) closer();
}

void issue_diagnostic(std::uint32_t status, std::initializer_list<Argument> arguments) {
  const std::string buffer = diagnostic_line(status, arguments.begin(), arguments.size());
  platform::write_standard_error(buffer);
  if (severity_of(status) == Severity::severe) end_run(status);
}

void fail(std::uint16_t error_number, std::initializer_list<Argument> arguments) {
  issue_diagnostic(severe_status(error_number), arguments);
  end_run(severe_status(error_number));
}

void report_stream_failure(std::uint16_t error_number, std::int32_t unit, std::string_view name,
                           std::optional<std::uint32_t> os_error) {
  if (os_error) {
    const std::string text = platform::error_text(*os_error);
    std::string line;
    if (text.empty()) {
      line = "forrtl: FormatMessage failed for sysmem message number " + std::to_string(*os_error);
    } else {
      line = "forrtl: " + text;
    }
    line += "\r\n";
    platform::write_standard_error(line);
  }
  fail(error_number, {unit, name});
}

void end_run(std::uint32_t status) {
  close_streams_once();
  platform::exit_process(status);
}

void finish_run() {
  close_streams_once();
  platform::exit_process(0);
}

}  // namespace diagnostics
