// The steps of start_process (process.cpp) that live beside the state they set
// up. Private to posix/.
#pragma once

namespace platform {

// Takes the reading elapsed_milliseconds counts from (clock.cpp).
void record_process_start();

// Holds each standard descriptor that is closed with the null device and
// remembers it as unusable, before anything is opened (console.cpp).
void claim_standard_descriptors();

}  // namespace platform
