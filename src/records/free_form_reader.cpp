#include "records/free_form_reader.h"

#include <memory>
#include <new>

#include "diagnostics/status.h"
#include "ending/termination.h"
#include "records/stream_state.h"
#include "text/free_form_scanner.h"

namespace records {

namespace {

namespace error = diagnostics::error;

std::uint16_t error_number_of(text::ScanOutcome outcome) {
  switch (outcome) {
    case text::ScanOutcome::end_of_input:
      return error::end_of_file;
    case text::ScanOutcome::syntax_error:
      return error::syntax_error;
    case text::ScanOutcome::conversion_error:
      return error::conversion_error;
    case text::ScanOutcome::record_too_long:
      return error::record_too_long;
    case text::ScanOutcome::read_failed:
    case text::ScanOutcome::assigned:
    case text::ScanOutcome::unchanged:
      break;
  }
  return error::read_failed;
}

bool failed(text::ScanOutcome outcome) {
  return outcome != text::ScanOutcome::assigned && outcome != text::ScanOutcome::unchanged;
}

// One call's scan: the value buffer for its duration, the stream in use while
// the run waits for a line (so that a console event's handler leaves it
// alone). Inlined, so that a failure is reported from read_free_form itself,
// the frame the traceback shows.
template <typename Scan>
[[gnu::always_inline]] inline text::ScanOutcome scan_one_value(Stream& input, Scan scan) {
  text::LineSource* lines = nullptr;
  std::unique_ptr<char[]> buffer;
  try {
    lines = &input.input_lines();
    buffer.reset(new char[text::kValueBufferSize]);
  } catch (const std::bad_alloc&) {
    ending::fail(error::out_of_memory);
  }
  StreamUse use(input);
  const text::ScanOutcome outcome =
      scan(*lines, std::span<char>(buffer.get(), text::kValueBufferSize));
  input.note_input_position();
  return outcome;
}

}  // namespace

void read_free_form(Stream& input, std::span<char> text_field) {
  const text::ScanOutcome outcome =
      scan_one_value(input, [text_field](text::LineSource& lines, std::span<char> buffer) {
        return text::scan_text_value(lines, buffer, text_field);
      });
  if (failed(outcome)) fail_stream(input, error_number_of(outcome));
}

void read_free_form(Stream& input, std::int32_t& integer_field) {
  const text::ScanOutcome outcome =
      scan_one_value(input, [&integer_field](text::LineSource& lines, std::span<char> buffer) {
        return text::scan_integer_value(lines, buffer, integer_field);
      });
  if (failed(outcome)) fail_stream(input, error_number_of(outcome));
}

}  // namespace records
