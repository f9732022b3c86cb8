// Assembling and emitting a diagnostic report: the line, the traceback, the
// text buffer they share and where the report goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "diagnostics/catalogue.h"
#include "diagnostics/status.h"
#include "platform/stack.h"

namespace diagnostics {

inline constexpr std::size_t kTextBufferSize = 16384;

// Where the report's memory comes from; obtain returns nullptr when it cannot.
struct ReportMemory {
  char* (*obtain)(std::size_t size);
  void (*release)(char* block);
};

// The memory of ordinary diagnostics: the C++ free store, without throwing.
ReportMemory free_store_memory();

// The memory of a report made by a handler that interrupted the run (a
// processor exception, a console event): one text buffer reserved with the
// program, since the run may have been stopped inside the allocator. One
// report at a time has it; a second one asking meanwhile gets nothing.
ReportMemory reserved_memory();

// An assembled report. Its text lives in memory from `memory`, or in the
// report itself when none could be had (the error number alone).
class Report {
 public:
  // The line, then (when `frames` is given) the traceback, in a text buffer
  // of 16384 bytes. Without that buffer, the line alone in a buffer just large
  // enough for it; without that either, only the error number.
  Report(ReportMemory memory, std::uint32_t status, const Argument* arguments, std::size_t count,
         const platform::StackFrames* frames, bool full_source_path);
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  std::string_view text() const { return text_; }

 private:
  ReportMemory memory_;
  char* block_ = nullptr;
  char number_only_[16] = {};
  std::string_view text_;
};

// Emits a report as issue_diagnostic does (steps 1 to 7): the switches decide
// whether a traceback is added, where the text goes and whether it is shown.
// `frames` is where the walk starts. Returns to the caller in every case.
void emit_diagnostic(ReportMemory memory, std::uint32_t status, const Argument* arguments,
                     std::size_t count, const platform::StackFrames* frames);

// Reopens the standard error stream onto FORT0's file, once per process,
// before the first output to it.
void prepare_error_stream();

}  // namespace diagnostics
