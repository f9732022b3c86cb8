// The stack walk in a WebAssembly host. WebAssembly keeps its call stack out
// of the program's reach; the host shows it in the stack text of a JavaScript
// Error, one line per wasm frame with the routine's name (from the module's
// names section, kept at link time) and the frame's code offset. The walk
// reads that text: a frame's "pc" is its code offset in the module, and the
// host remembers the name it saw there for the description. The node
// program and the page carry a line table of the program's own code, made at
// build time (web/line_table.py), which gives the source and the line.
#include "platform/stack.h"

#include <algorithm>
#include <string_view>

#include "platform/wasm/stack_walk.h"

namespace platform {

// The host's side of the walk (web/host_library.js).
extern "C" int examdraw_host_read_frames(int from_trap, const char* skip_through,
                                         std::uint32_t* offsets, int capacity);
extern "C" int examdraw_host_code_name(std::uint32_t offset, char* out, int capacity);
extern "C" int examdraw_host_image_name(char* out, int capacity);
extern "C" int examdraw_host_code_line(std::uint32_t offset, char* out, int capacity);

namespace {

void fill_frames(bool from_trap, const char* skip_through, StackFrames& frames) {
  std::uint32_t offsets[kMaxStackFrames] = {};
  const int count = examdraw_host_read_frames(from_trap ? 1 : 0, skip_through, offsets,
                                              static_cast<int>(kMaxStackFrames));
  frames.count = 0;
  for (int i = 0; i < count; ++i) frames.pc[frames.count++] = offsets[i];
}

// The program's own routines are those in its namespaces (and main): the
// names section names the C and C++ libraries' routines too.
bool is_own_routine(std::string_view name) {
  if (name == "main" || name.starts_with("main(")) return true;
  const std::size_t separator = name.find("::");
  if (separator == std::string_view::npos || separator == 0) return false;
  const std::string_view space = name.substr(0, separator);
  return space != "std" && !space.starts_with("__") && space != "abi" &&
         space.find_first_of(" <(") == std::string_view::npos;
}

}  // namespace

void prepare_stack_walk() {}

void capture_stack(StackFrames& frames) {
  fill_frames(false, "platform::capture_stack", frames);
}

void capture_trap_stack(StackFrames& frames) {
  fill_frames(true, nullptr, frames);
}

bool describe_code_address(std::uintptr_t pc, std::string_view source_root,
                           CodeLocation& location) {
  char name[kCodeTextCapacity];
  const int size = examdraw_host_code_name(static_cast<std::uint32_t>(pc), name, sizeof name);
  if (size <= 0) return false;
  const std::string_view routine(name, static_cast<std::size_t>(size));
  // Both hosts carry a line table of the program's own code; without one the
  // program's routines are told by their namespaces.
  char source[kCodeTextCapacity] = {};
  const int line = examdraw_host_code_line(static_cast<std::uint32_t>(pc), source, sizeof source);
  const std::string_view source_path(source);
  if (line > 0 && source_path.starts_with(source_root)) {
    location.set_routine(routine);
    location.set_source(source_path);
    location.line = static_cast<std::uint32_t>(line);
    return true;
  }
  if (line == 0 || !is_own_routine(routine)) return false;
  location.set_routine(routine);
  location.source_size = 0;
  location.line = 0;
  return true;
}

std::size_t image_path(std::uintptr_t /*pc*/, char* out, std::size_t capacity) {
  char name[kCodeTextCapacity];
  const int size = examdraw_host_image_name(name, sizeof name);
  if (size <= 0) return 0;
  const std::size_t length =
      static_cast<std::size_t>(size) < capacity ? static_cast<std::size_t>(size) : capacity;
  std::copy_n(name, length, out);
  return length;
}

}  // namespace platform
