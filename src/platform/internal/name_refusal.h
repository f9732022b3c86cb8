// Names a host refuses before the system sees them. For the implementations
// alone: posix's files.cpp asks it, and posix/ and wasm/ (which takes
// posix's files.cpp) each answer it in their own name_refusal.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// 0 when open_file may hand `name` to the system; otherwise the OS code with
// which the open fails, before anything is opened (classified `bad_name`).
std::uint32_t name_refusal(const std::string& name);

}  // namespace platform
