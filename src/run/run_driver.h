// One run of the program: the dialogue, the draw and the result file.
#pragma once

namespace run {

// The whole run from the first prompt to the closed result file. Returns
// only after a normal run; every failure ends the process inside it.
void run_assignment();

}  // namespace run
