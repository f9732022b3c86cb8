#include "records/free_form_reader.h"

#include <memory>
#include <new>

#include "diagnostics/diagnostics.h"
#include "platform/platform.h"
#include "records/free_form_scanner.h"

namespace records {

namespace {

namespace error = diagnostics::error;

std::uint16_t error_number_of(ScanOutcome outcome) {
  switch (outcome) {
    case ScanOutcome::end_of_input:
      return error::end_of_file;
    case ScanOutcome::syntax_error:
      return error::syntax_error;
    case ScanOutcome::conversion_error:
      return error::conversion_error;
    case ScanOutcome::record_too_long:
      return error::record_too_long;
    case ScanOutcome::read_aborted:
    case ScanOutcome::read_failed:
    case ScanOutcome::assigned:
    case ScanOutcome::unchanged:
      break;
  }
  return error::read_failed;
}

// A failed call: a console event aborts a pending read, so its handler gets
// the first chance to end the process; only a failed read carries the OS's
// code.
[[noreturn]] void fail_read(Stream& input, ScanOutcome outcome) {
  if (outcome == ScanOutcome::read_aborted) platform::yield_processor();
  if (outcome != ScanOutcome::read_aborted && outcome != ScanOutcome::read_failed) {
    input.os_error.reset();
  }
  fail_stream(input, error_number_of(outcome));
}

bool failed(ScanOutcome outcome) {
  return outcome != ScanOutcome::assigned && outcome != ScanOutcome::unchanged;
}

// One call's scan: the value buffer for its duration, the stream in use while
// the run waits for a line (so that a console event's handler leaves it
// alone). Inlined, so that a failure is reported from read_free_form itself,
// the frame the traceback shows.
template <typename Scan>
[[gnu::always_inline]] inline ScanOutcome scan_one_value(Stream& input, Scan scan) {
  LineSource& lines = console_input_lines(input);
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kValueBufferSize]);
  if (!buffer) diagnostics::fail(error::out_of_memory);
  StreamUse use(input.in_use);
  return scan(lines, std::span<char>(buffer.get(), kValueBufferSize));
}

}  // namespace

void read_free_form(Stream& input, std::span<char> text_field) {
  const ScanOutcome outcome =
      scan_one_value(input, [text_field](LineSource& lines, std::span<char> buffer) {
        return scan_text_value(lines, buffer, text_field);
      });
  if (failed(outcome)) fail_read(input, outcome);
}

void read_free_form(Stream& input, std::int32_t& integer_field) {
  const ScanOutcome outcome =
      scan_one_value(input, [&integer_field](LineSource& lines, std::span<char> buffer) {
        return scan_integer_value(lines, buffer, integer_field);
      });
  if (failed(outcome)) fail_read(input, outcome);
}

}  // namespace records
