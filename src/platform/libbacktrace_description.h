// The description of one code address from libbacktrace's answer, shared by
// the two builds that name code through it (posix/stack.cpp,
// win32/code_names/libbacktrace.cpp). libbacktrace is OS-free C, and so is
// what it hands back. Private to this folder.
#pragma once

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>

#include "platform/interruption.h"
#include "platform/stack.h"

namespace platform {

// What describe_code_address was asked to call, passed through
// backtrace_pcinfo as its data.
struct CodeDescription {
  CodeLocationVisitor visit;
  void* context;
};

// backtrace_pcinfo's callback: one routine active at the address, inlined ones
// first. Returns nonzero, which ends the visit, when the visitor asks to stop.
inline int describe_code_location(void* data, std::uintptr_t /*pc*/, const char* filename,
                                  int lineno, const char* function) {
  const CodeDescription& description = *static_cast<CodeDescription*>(data);
  if (function == nullptr && filename == nullptr) return 0;
  int status = -1;
  // Demangling allocates from the C library's heap, which a fault report
  // must not: the linkage name is passed on instead.
  char* demangled = function != nullptr && !run_interrupted()
                        ? abi::__cxa_demangle(function, nullptr, nullptr, &status)
                        : nullptr;
  CodeLocation location;
  location.routine = status == 0 ? demangled : (function != nullptr ? function : "");
  location.source = filename != nullptr ? filename : "";
  location.line = lineno > 0 ? static_cast<std::uint32_t>(lineno) : 0;
  const bool stopped = description.visit(location, description.context);
  std::free(demangled);
  return stopped ? 1 : 0;
}

}  // namespace platform
