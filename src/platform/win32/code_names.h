// The names behind the traceback's code addresses on Windows: routine, source
// file and line from the executable's debug information. One implementation
// is built (code_names/): libbacktrace, which reads the DWARF that the
// mingw-w64 build writes into the executable, or, when the build had no
// libbacktrace, dbghelp, loaded at run time.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/stack.h"

namespace platform {

// At start-up: whatever the naming cannot set up inside an exception handler.
// Reads no debug information.
void prepare_code_names();

// describe_code_address's work for one address, on one thread at a time.
bool name_code_address(std::uintptr_t pc, std::string_view source_root, CodeLocation& location);

}  // namespace platform
