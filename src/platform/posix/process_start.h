// A step of start_process (process.cpp) that lives beside the state it sets
// up. Private to posix/, whose console.cpp and process.cpp the wasm build
// takes too.
#pragma once

namespace platform {

// Holds each standard descriptor that is closed with the null device and
// remembers it as unusable, before anything is opened (console.cpp).
void claim_standard_descriptors();

}  // namespace platform
