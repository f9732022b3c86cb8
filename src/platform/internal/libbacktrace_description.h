// The description of one code address from libbacktrace's answer, shared by
// the two builds that name code through it (posix/stack.cpp,
// win32/code_names/libbacktrace.cpp). libbacktrace is OS-free C, and so is
// what it hands back. For the implementations alone.
#pragma once

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/interruption.h"
#include "platform/stack.h"

namespace platform {

// What describe_code_address looks for and where it puts what it finds,
// passed through backtrace_pcinfo as its data.
struct CodeDescription {
  std::string_view source_root;
  CodeLocation* location;
  bool found = false;
};

// backtrace_pcinfo's callback: one routine active at the address, inlined ones
// first. Returns nonzero, which ends the search, at the first routine whose
// source lies under the root sought.
inline int describe_code_location(void* data, std::uintptr_t /*pc*/, const char* filename,
                                  int lineno, const char* function) {
  CodeDescription& description = *static_cast<CodeDescription*>(data);
  if (filename == nullptr || !std::string_view(filename).starts_with(description.source_root)) {
    return 0;
  }
  CodeLocation& location = *description.location;
  int status = -1;
  // Demangling allocates from the C library's heap, which a fault report
  // must not: the linkage name is passed on instead.
  char* demangled = function != nullptr && !run_interrupted()
                        ? abi::__cxa_demangle(function, nullptr, nullptr, &status)
                        : nullptr;
  const char* routine = status == 0 ? demangled : (function != nullptr ? function : "");
  location.set_routine(routine);
  location.set_source(filename);
  location.line = lineno > 0 ? static_cast<std::uint32_t>(lineno) : 0;
  std::free(demangled);
  description.found = true;
  return 1;
}

}  // namespace platform
