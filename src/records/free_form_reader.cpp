#include "records/free_form_reader.h"

#include <memory>
#include <new>

#include "diagnostics/diagnostics.h"
#include "platform/platform.h"
#include "records/free_form_scanner.h"
#include "records/streams.h"

namespace records {

namespace {

namespace error = diagnostics::error;

std::unique_ptr<char[]> obtain_value_buffer() {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kValueBufferSize]);
  if (!buffer) diagnostics::fail(error::out_of_memory);
  return buffer;
}

void conclude(ScanOutcome outcome) {
  std::uint16_t number = 0;
  switch (outcome) {
    case ScanOutcome::assigned:
    case ScanOutcome::unchanged:
      return;
    case ScanOutcome::end_of_input:
      number = error::end_of_file;
      break;
    case ScanOutcome::syntax_error:
      number = error::syntax_error;
      break;
    case ScanOutcome::conversion_error:
      number = error::conversion_error;
      break;
    case ScanOutcome::read_aborted:
      // A console event aborts a pending read; let its handler end the
      // process first.
      platform::yield_processor();
      number = error::read_failed;
      break;
    case ScanOutcome::read_failed:
      number = error::read_failed;
      break;
    case ScanOutcome::record_too_long:
      number = error::record_too_long;
      break;
  }
  Stream& stream = attach_console_stream(kConsoleInputUnit);
  std::optional<std::uint32_t> os_error;
  if (number == error::read_failed) os_error = stream.os_error;
  stream.os_error.reset();
  diagnostics::report_stream_failure(number, stream.unit, stream.name, os_error);
}

}  // namespace

void read_free_form(std::span<char> text_field) {
  LineSource& lines = console_input_lines();
  const std::unique_ptr<char[]> buffer = obtain_value_buffer();
  ScanOutcome outcome;
  {
    // In use while the run waits for a line, so that a console event's
    // handler leaves it alone.
    StreamUse use(attach_console_stream(kConsoleInputUnit).in_use);
    outcome = scan_text_value(lines, {buffer.get(), kValueBufferSize}, text_field);
  }
  conclude(outcome);
}

void read_free_form(std::int32_t& integer_field) {
  LineSource& lines = console_input_lines();
  const std::unique_ptr<char[]> buffer = obtain_value_buffer();
  ScanOutcome outcome;
  {
    // In use while the run waits for a line, so that a console event's
    // handler leaves it alone.
    StreamUse use(attach_console_stream(kConsoleInputUnit).in_use);
    outcome = scan_integer_value(lines, {buffer.get(), kValueBufferSize}, integer_field);
  }
  conclude(outcome);
}

}  // namespace records
