// What the platform layer hands out for an open object, shared by its areas.
//
// The interface between examdraw and the operating system is the headers of
// this folder, one per area (errors, files, console, clock, process, events,
// exceptions, stack, interruption). Each is implemented by the file of the
// same name in posix/ or win32/, whichever CMake chooses (interruption.cpp,
// which touches no OS, once for both). The functions report; they never print
// and never end the process on their own (except exit_process). A failing
// call returns the OS error code it read right after the failure; the layers
// above decide which diagnostic it deserves, through classify_error.
#pragma once

#include <cstdint>

namespace platform {

// An open file, device or standard stream. Opaque to the portable code.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

}  // namespace platform
