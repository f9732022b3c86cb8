// One run of the program: the dialogue, the draw and the result file.
#pragma once

#include <cstdint>

namespace run {

// Whether a student count ends the run with error 179 before the table exists
// and before the result file is opened: its table's size in bytes does not
// fit in 32 bits, or the draw could never propose the count itself and so
// would never end. Counts of 0 or less are not refused (an empty draw).
bool count_is_refused(std::int32_t count);

// The whole run from the first prompt to the closed result file. Returns
// only after a normal run; every failure ends the process inside it.
void run_assignment();

}  // namespace run
