/*
 * Builds the text of a diagnostic report and sends it to the log file and the error stream. A
 * Report gets its memory through a pair of function pointers: the free store, or one static buffer
 * that an atomic flag lets only one holder use until release. The constructor tries three levels:
 * a full buffer with the line and the traceback, then a buffer sized by a measuring pass for the
 * line alone, then the error number alone in the Report itself. emit_diagnostic picks the
 * traceback from the status and the switches, prepares the error stream once, then writes the text
 * out.
 */
#include "diagnostics/report.h"

#include <atomic>
#include <new>

#include "diagnostics/catalogue.h"
#include "diagnostics/switches.h"
#include "diagnostics/text_sink.h"
#include "diagnostics/traceback.h"
#include "platform/console.h"
#include "platform/failure_storage.h"
#include "platform/files.h"

namespace diagnostics {

namespace {

// test_and_set lets only the first caller redirect; every later call returns at once.
std::atomic_flag error_stream_prepared = ATOMIC_FLAG_INIT;

char* obtain_from_free_store(std::size_t size) {
  // With nothrow, a failed allocation gives nullptr, which Report takes as "no memory" and moves
  // to its next level.
  return new (std::nothrow) char[size];
}
void release_to_free_store(char* block) {
  delete[] block;
}

EXAMDRAW_FAILURE_STORAGE alignas(16) char reserved_buffer[kTextBufferSize];
std::atomic_flag reserved_buffer_taken = ATOMIC_FLAG_INIT;

char* obtain_reserved(std::size_t size) {
  // A request larger than the buffer is refused without taking the flag; otherwise the first
  // caller sets the flag and later callers get nullptr until release_reserved clears it.
  if (size > sizeof reserved_buffer || reserved_buffer_taken.test_and_set()) return nullptr;
  return reserved_buffer;
}
// There is only one block, so clearing the flag is the whole release.
void release_reserved(char*) {
  reserved_buffer_taken.clear();
}

}  // namespace

ReportMemory free_store_memory() {
  return {obtain_from_free_store, release_to_free_store};
}

ReportMemory reserved_memory() {
  return {obtain_reserved, release_reserved};
}

Report::Report(ReportMemory memory, std::uint32_t status, const Argument* arguments,
               std::size_t count, const platform::StackFrames* frames, bool full_source_path)
    : memory_(memory) {
  if ((block_ = memory_.obtain(kTextBufferSize)) != nullptr) {
    TextSink sink(block_, kTextBufferSize);
    put_diagnostic_line(sink, status, arguments, count);
    // Only the line is checked here; put_traceback rewinds any row that would not fit, so the text
    // stays inside the buffer.
    if (sink.fits()) {
      if (frames != nullptr) put_traceback(sink, *frames, full_source_path);
      text_ = sink.text();
      return;
    }
    // A line longer than the whole buffer: it gets a buffer of its own.
    memory_.release(block_);
    block_ = nullptr;
  }

  // Zero capacity stores nothing but still counts, so needed() gives the exact length of the line.
  TextSink measure(nullptr, 0);
  put_diagnostic_line(measure, status, arguments, count);
  if ((block_ = memory_.obtain(measure.needed())) != nullptr) {
    TextSink sink(block_, measure.needed());
    put_diagnostic_line(sink, status, arguments, count);
    text_ = sink.text();
    return;
  }

  // No memory is needed here: a 16-bit number has at most 5 digits, which with "\r\n" fits the
  // 16-byte array.
  TextSink sink(number_only_, sizeof number_only_);
  sink.put_decimal(number_of(status));
  sink.put("\r\n");
  text_ = sink.text();
}

// Only an obtained block is released; number_only_ is part of the Report.
Report::~Report() {
  if (block_ != nullptr) memory_.release(block_);
}

void prepare_error_stream() {
  if (error_stream_prepared.test_and_set()) return;
  const std::string& file = switches().error_stream_file;
  if (!file.empty()) platform::redirect_standard_error(file);
}

void emit_diagnostic(ReportMemory memory, std::uint32_t status, const Argument* arguments,
                     std::size_t count, const platform::StackFrames* frames) {
  const Switches& settings = switches();
  // A traceback needs a severe status, the switch off and a non-empty walk; otherwise Report gets
  // nullptr and builds the line alone.
  const bool traceback = severity_of(status) == Severity::severe && !settings.disable_stack_trace &&
                         frames != nullptr && frames->count > 0;
  const Report report(memory, status, arguments, count, traceback ? frames : nullptr,
                      settings.full_source_file_spec);
  prepare_error_stream();
  if (!settings.diagnostic_log_file.empty()) {
    platform::append_to_file(settings.diagnostic_log_file, report.text());
  }
  // The log file and the display are independent, so either, both or neither may get the text.
  if (!settings.disable_diagnostic_display) platform::write_standard_error(report.text());
}

}  // namespace diagnostics
