// A step of start_process (each system's process.cpp) that lives beside the
// state it sets up. For the implementations of this folder alone: posix/,
// win32/ and wasm/ each define it in their clock.cpp.
#pragma once

namespace platform {

// Takes the reading elapsed_milliseconds counts from.
void record_process_start();

}  // namespace platform
