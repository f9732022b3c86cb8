// issue_diagnostic and the OS error line.
#include "diagnostics/issue.h"

#include <cstddef>
#include <string_view>

#include "diagnostics/report.h"
#include "diagnostics/switches.h"
#include "diagnostics/text_sink.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/interruption.h"
#include "platform/stack.h"

namespace diagnostics {

namespace {

// Space for the OS's text of an error; a longer one shows as the fallback line.
constexpr std::size_t kOsTextCapacity = 512;

}  // namespace

void issue_diagnostic(std::uint32_t status, std::initializer_list<Argument> arguments) {
  const bool severe = severity_of(status) == Severity::severe;
  platform::StackFrames frames;
  // The walk starts here, inside the diagnostic routine.
  if (severe && !switches().disable_stack_trace) platform::capture_stack(frames);
  emit_diagnostic(platform::run_interrupted() ? reserved_memory() : free_store_memory(), status,
                  arguments.begin(), arguments.size(), &frames);
}

// "forrtl: " and the OS's own text for the code, or the fallback line when
// the OS has none; the prefix stays in both cases, so that every line the
// program writes on the error stream carries it.
// Rendered in fixed buffers: the report may be of a lack of memory.
void issue_os_error_line(std::uint32_t os_error) {
  prepare_error_stream();
  char text[kOsTextCapacity];
  const std::size_t length = platform::error_text(os_error, text, sizeof text);
  char line[sizeof text + 64];
  TextSink sink(line, sizeof line);
  sink.put("forrtl: ");
  if (length == 0) {
    sink.put("FormatMessage failed for sysmem message number ");
    sink.put_decimal(os_error);
  } else {
    sink.put(std::string_view(text, length));
  }
  sink.put("\r\n");
  platform::write_standard_error(sink.text());
}

}  // namespace diagnostics
