// issue_diagnostic and the stream-failure report.
#include <chrono>
#include <string>
#include <thread>

#include "diagnostics/diagnostics.h"
#include "diagnostics/report.h"
#include "diagnostics/switches.h"
#include "diagnostics/text_sink.h"
#include "platform/platform.h"

namespace diagnostics {

namespace {

constexpr std::int32_t kConsoleInputUnit = -4;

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

// A console event ends the process by itself, with its own message and
// status. A severe failure the run meets meanwhile leaves the ending to it:
// the run's thread stops here for good. A terminal that goes away also fails
// the read the run is waiting in, often a moment before its hang-up signal
// arrives; such a failure (`may_precede_event`) gives the event that moment.
void yield_to_console_event(bool may_precede_event) {
  using namespace std::chrono_literals;
  if (handling_console_event) return;
  const auto deadline = std::chrono::steady_clock::now() + (may_precede_event ? 500ms : 0ms);
  for (;;) {
    if (console_event_begun()) {
      for (;;) std::this_thread::sleep_for(1s);
    }
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(5ms);
  }
}

// Whether the failure is console input's at a terminal (a character device),
// which a closing terminal window makes fail.
bool fails_at_terminal(std::uint16_t error_number, std::int32_t unit) {
  if (unit != kConsoleInputUnit) return false;
  if (error_number != error::end_of_file && error_number != error::read_failed) return false;
  const platform::Handle input = platform::standard_handle(platform::StandardStream::input);
  return input != platform::kNoHandle &&
         platform::handle_type(input) == platform::HandleType::character;
}

}  // namespace

thread_local bool handling_console_event = false;

void issue_diagnostic(std::uint32_t status, std::initializer_list<Argument> arguments) {
  const bool severe = severity_of(status) == Severity::severe;
  if (severe) yield_to_console_event(false);
  platform::StackFrames frames;
  if (severe && !switches().disable_stack_trace) {
    // The walk starts here, inside the diagnostic routine.
    platform::prepare_stack_walk();
    platform::capture_stack(frames);
  }
  emit_diagnostic(free_store_memory(), status, arguments.begin(), arguments.size(), &frames);
  if (severe) end_run(status);
}

void fail(std::uint16_t error_number, std::initializer_list<Argument> arguments) {
  issue_diagnostic(severe_status(error_number), arguments);
  end_run(severe_status(error_number));
}

void report_stream_failure(std::uint16_t error_number, std::int32_t unit, std::string_view name,
                           std::optional<std::uint32_t> os_error) {
  yield_to_console_event(fails_at_terminal(error_number, unit));
  // A close failure while the process ends is reported without the OS line.
  if (os_error && !termination_started()) {
    prepare_error_stream();
    write_os_error_line(*os_error);
  }
  fail(error_number, {unit, name});
}

}  // namespace diagnostics
