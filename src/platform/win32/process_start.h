// The steps of start_process (process.cpp) that live beside the state they set
// up. Private to win32/.
#pragma once

namespace platform {

// Takes the reading elapsed_milliseconds counts from (clock.cpp).
void record_process_start();

}  // namespace platform
