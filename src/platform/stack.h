// The stack walk: the code addresses of a call chain and what the program's
// debug information says about them.
//
// Prepared once, at start-up; walked and described while the process is ending
// after a failure, where nothing here takes a lock that the interrupted run may
// hold or allocates through the C library allocator, except where a function
// says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Code addresses of a call chain, innermost first.
inline constexpr std::size_t kMaxStackFrames = 20;
struct StackFrames {
  std::uintptr_t pc[kMaxStackFrames] = {};
  std::size_t count = 0;
};

// Sets up, once at start-up, whatever the stack walk cannot set up later
// inside a handler that interrupted the run (Windows: the heap that
// libbacktrace allocates from); may do nothing. Cheap: no debug information is
// read (that happens at the first description, on failure).
void prepare_stack_walk();

// The calling function's own code address first, then its callers'. Empty
// when the OS has no stack-walking service.
void capture_stack(StackFrames& frames);

// One routine active at a code address, as the program's debug information
// names it, copied out: the routine in the language's own spelling
// (demangled; inside an exception handler, where demangling could need the
// allocator, its linkage name may be given instead), the source file as
// recorded at build time (full path), the line. A text longer than its
// capacity is cut.
inline constexpr std::size_t kCodeTextCapacity = 1024;
struct CodeLocation {
  char routine[kCodeTextCapacity];
  std::size_t routine_size = 0;  // 0 when unknown
  char source[kCodeTextCapacity];
  std::size_t source_size = 0;  // 0 when unknown
  std::uint32_t line = 0;       // 0 when unknown

  std::string_view routine_name() const { return {routine, routine_size}; }
  std::string_view source_path() const { return {source, source_size}; }
  void set_routine(std::string_view name) { routine_size = copy_cut(name, routine); }
  void set_source(std::string_view path) { source_size = copy_cut(path, source); }

 private:
  static std::size_t copy_cut(std::string_view text, char* out) {
    const std::size_t size = text.size() < kCodeTextCapacity ? text.size() : kCodeTextCapacity;
    text.copy(out, size);
    return size;
  }
};

// Among the routines active at `pc` (the innermost inlined routine first, the
// routine of the physical frame last), finds the first whose source file
// starts with `source_root` and copies it into `location`. Returns false when
// none is known. The caller's filter is data, not a call back: the platform
// never calls into the code above it. May allocate (demangling), except
// inside an exception handler.
bool describe_code_address(std::uintptr_t pc, std::string_view source_root, CodeLocation& location);

// The path of the executable or library containing `pc`, copied into `out`
// (cut to `capacity`); returns its length, 0 when unknown.
std::size_t image_path(std::uintptr_t pc, char* out, std::size_t capacity);

}  // namespace platform
