// What the platform layer hands out for an open object, shared by its areas.
//
// The interface between examdraw and the operating system is the headers of
// this folder, one per area (errors, files, console, clock, process, events,
// exceptions, stack, interruption). Each is implemented by the file of the
// same name in posix/, win32/ or wasm/, whichever CMake chooses (the wasm
// build takes posix's console, errors, files and process; interruption.cpp,
// which touches no OS, once for all). What the implementations alone share
// is in internal/. The functions report; they never print and never end the
// process on their own (except exit_process). A failing call returns the OS
// error code it read right after the failure; the layers above decide which
// diagnostic it deserves, through classify_error.
#pragma once

#include <cstdint>

namespace platform {

// An open file, device or standard stream. Opaque to the portable code.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

}  // namespace platform
