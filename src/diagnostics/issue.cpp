// issue_diagnostic and the stream-failure report.
#include <string>

#include "diagnostics/diagnostics.h"
#include "diagnostics/report.h"
#include "diagnostics/switches.h"
#include "diagnostics/text_sink.h"
#include "platform/platform.h"

namespace diagnostics {

namespace {

// "forrtl: " and the OS's own text for the code, or the fallback line when
// the OS has none; the prefix stays in both cases, so that every line the
// program writes on the error stream carries it.
void write_os_error_line(std::uint32_t os_error) {
  const std::string text = platform::error_text(os_error);
  std::string line = "forrtl: ";
  if (text.empty()) {
    line += "FormatMessage failed for sysmem message number " + std::to_string(os_error);
  } else {
    line += text;
  }
  line += "\r\n";
  platform::write_standard_error(line);
}

}  // namespace

void issue_diagnostic(std::uint32_t status, std::initializer_list<Argument> arguments) {
  const bool severe = severity_of(status) == Severity::severe;
  platform::StackFrames frames;
  // The walk starts here, inside the diagnostic routine.
  if (severe && !switches().disable_stack_trace) platform::capture_stack(frames);
  emit_diagnostic(platform::run_interrupted() ? reserved_memory() : free_store_memory(), status,
                  arguments.begin(), arguments.size(), &frames);
  if (severe) end_run(status);
}

void fail(std::uint16_t error_number, std::initializer_list<Argument> arguments) {
  issue_diagnostic(severe_status(error_number), arguments);
  end_run(severe_status(error_number));
}

void report_stream_failure(const StreamFailure& failure) {
  if (failure.may_precede_hang_up) wait_for_hang_up_event();
  if (failure.os_error) {
    prepare_error_stream();
    write_os_error_line(*failure.os_error);
  }
  fail(failure.error_number, {failure.unit, failure.name});
}

}  // namespace diagnostics
