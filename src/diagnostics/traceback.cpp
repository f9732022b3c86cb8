#include "diagnostics/traceback.h"

#include <algorithm>

#include "diagnostics/linkage_names.h"

#ifndef EXAMDRAW_SOURCE_ROOT
#define EXAMDRAW_SOURCE_ROOT ""
#endif

namespace diagnostics {

namespace {

constexpr std::string_view kUnknown = "Unknown";
constexpr std::string_view kSourceRoot = EXAMDRAW_SOURCE_ROOT;

constexpr std::size_t kImageWidth = 17;
constexpr std::size_t kRoutineWidth = 17;
constexpr std::size_t kLineWidth = 10;
// The longest source path a row shows.
constexpr std::size_t kShownSourceLength = 512;

std::string_view or_unknown(std::string_view text) {
  return text.empty() ? kUnknown : text;
}

bool opens(char c) {
  return c == '(' || c == '<' || c == '{' || c == '[';
}
bool closes(char c) {
  return c == ')' || c == '>' || c == '}' || c == ']';
}

// The position of the bracket that opens the group closing at `end - 1`, or
// npos when the brackets do not balance.
std::size_t group_start(std::string_view text, std::size_t end) {
  int depth = 0;
  for (std::size_t i = end; i > 0; --i) {
    const char c = text[i - 1];
    if (closes(c)) ++depth;
    if (opens(c)) --depth;
    if (depth == 0) return i - 1;
  }
  return std::string_view::npos;
}

// A template's name without its arguments ("fill<int>" gives "fill"); an
// operator keeps its spelling.
std::string_view without_arguments(std::string_view name) {
  // ABI tags: "render_integer[abi:cxx11]".
  while (name.ends_with(']')) {
    const std::size_t tag = name.rfind("[abi:");
    if (tag == std::string_view::npos || tag == 0) break;
    name = name.substr(0, tag);
  }
  if (!name.ends_with('>') || name.starts_with("operator")) return name;
  const std::size_t start = group_start(name, name.size());
  return start == std::string_view::npos || start == 0 ? name : name.substr(0, start);
}

}  // namespace

void put_traceback_header(TextSink& sink) {
  sink.put_left("Image", 19);
  sink.put_left("PC", 10);
  sink.put_left("Routine", 19);
  sink.put_left("Line", 12);
  sink.put_left("Source", 19);
  sink.put("\r\n");
}

void put_traceback_row(TextSink& sink, const TracebackRow& row) {
  sink.put_left(or_unknown(row.image), kImageWidth);
  sink.put("  ");
  // The column holds 8 digits: the low 32 bits of the address.
  sink.put_hex(row.pc & 0xFFFFFFFFu, 8, true);
  sink.put("  ");
  sink.put_left(or_unknown(row.routine), kRoutineWidth);
  sink.put("  ");
  if (row.line == 0) {
    sink.put_right(kUnknown, kLineWidth);
  } else {
    char digits[12];
    TextSink line(digits, sizeof digits);
    line.put_decimal(row.line);
    sink.put_right(line.text(), kLineWidth);
  }
  sink.put("  ");
  sink.put(or_unknown(row.source));
  sink.put("\r\n");
}

std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view short_routine_name(std::string_view name) {
  if (name.starts_with("_Z")) return routine_name_from_linkage_name(name);
  // The compiler's copies of a routine: "run::f() [clone .cold]".
  while (name.ends_with(']')) {
    const std::size_t clone = name.rfind(" [clone ");
    if (clone == std::string_view::npos) break;
    name = name.substr(0, clone);
  }
  // Qualifiers after the parameter list: " const", " &", " &&", " volatile".
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const std::string_view suffix : {" const", " volatile", " &&", " &"}) {
      if (name.size() > suffix.size() && name.ends_with(suffix)) {
        name.remove_suffix(suffix.size());
        trimmed = true;
      }
    }
  }
  // The parameter list, unless the name ends in the call operator itself.
  if (name.ends_with(')') && !name.ends_with("operator()")) {
    const std::size_t start = group_start(name, name.size());
    if (start != std::string_view::npos && start > 0) name = name.substr(0, start);
  }
  // The last component: after the last "::" or blank outside brackets (the
  // blank separates a template function's return type).
  int depth = 0;
  for (std::size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (closes(c)) ++depth;
    if (opens(c)) --depth;
    if (depth != 0) continue;
    if (c == ' ' && !name.substr(0, i - 1).ends_with("operator"))
      return without_arguments(name.substr(i));
    if (c == ':' && i >= 2 && name[i - 2] == ':') return without_arguments(name.substr(i));
  }
  return without_arguments(name);
}

void put_traceback(TextSink& sink, const platform::StackFrames& frames, bool full_source_path) {
  const std::size_t before_header = sink.needed();
  put_traceback_header(sink);
  if (!sink.fits()) {
    sink.rewind(before_header);
    return;
  }
  for (std::size_t i = 0; i < frames.count && i < platform::kMaxStackFrames; ++i) {
    const std::uintptr_t pc = frames.pc[i];
    char image[512];
    const std::size_t image_size = platform::image_path(pc, image, sizeof image);
    // Only the program's own routines are named: a library's would show
    // whatever its build recorded.
    platform::CodeLocation location;
    const bool found =
        !kSourceRoot.empty() && platform::describe_code_address(pc, kSourceRoot, location);

    TracebackRow row;
    row.image = file_name_of({image, image_size});
    row.pc = pc;
    if (found) {
      row.routine = short_routine_name(location.routine_name()).substr(0, kRoutineWidth);
      row.line = location.line;
      const std::string_view source =
          full_source_path ? location.source_path() : file_name_of(location.source_path());
      row.source = source.substr(0, kShownSourceLength);
    }
    const std::size_t before_row = sink.needed();
    put_traceback_row(sink, row);
    if (!sink.fits()) {
      sink.rewind(before_row);
      return;
    }
  }
}

}  // namespace diagnostics
