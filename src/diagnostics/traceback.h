// The traceback table after a severe diagnostic: a header row and one row per
// frame of the call chain, at most 20.
#pragma once

#include <cstdint>
#include <string_view>

#include "diagnostics/text_sink.h"
#include "platform/stack.h"

namespace diagnostics {

// "%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s" of Image, PC, Routine, Line,
// Source, with CR LF.
void put_traceback_header(TextSink& sink);

// What one row shows. Empty texts and line 0 are shown as "Unknown".
struct TracebackRow {
  std::string_view image;    // file name of the executable or library
  std::uintptr_t pc = 0;     // shown as its low 32 bits
  std::string_view routine;  // shown as given, cut to the column
  std::uint32_t line = 0;
  std::string_view source;
};

// "%-17.17s  %8.8lX  %-17.17s  %10.10s  %s" with CR LF.
void put_traceback_row(TextSink& sink, const TracebackRow& row);

// The name and extension of a path, without its directories.
std::string_view file_name_of(std::string_view path);

// The routine as a row shows it: a demangled C++ name without its return
// type, parameter list and enclosing namespaces or classes, so that the
// column of 17 characters shows the name itself ("run_assignment", "main").
// A linkage (mangled) name gives the same.
std::string_view short_routine_name(std::string_view name);

// Appends the header and one row per frame, stopping before the first row
// that would not fit whole.
void put_traceback(TextSink& sink, const platform::StackFrames& frames, bool full_source_path);

}  // namespace diagnostics
