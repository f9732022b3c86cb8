// The fault plan of examdraw_faulty and the record of the calls it counted.
//
// EXAMDRAW_FAULT="<kind>:<ordinal>:<os code>[:lasting]" makes the <ordinal>-th
// call of that kind (counted from 1, from start-up on) fail with the OS code;
// with "lasting", every later call of the kind fails too. Kinds: open, write,
// truncate, close, seek, read, unread (the wait for a pipe's reader to take
// what was written), same_file (the check that the result file is not the
// console's), alloc (the code of alloc is ignored). Up to four such plans,
// separated by commas, inject their faults in the same run.
//
// EXAMDRAW_FAULT_TRACE=<file> makes the program write, when it ends through
// exit_process, one line per counted call ("<kind> <ordinal> <handle>", an open
// adds its name, a write its size), a line "alloc <count>" and, for each plan
// whose fault was injected, a line "injected <kind> <ordinal>".
//
// Nothing here allocates through operator new: the allocations are what is
// counted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fault {

enum class Kind { open, write, truncate, close, seek, read, unread, same_file, alloc };
inline constexpr std::size_t kKindCount = 9;

// Reads the plan from the environment and starts counting allocations.
void arm();

// Counts one call of the kind on the handle. Returns the OS code the call must
// fail with, or 0 when it runs for real.
std::uint32_t count_call(Kind kind, std::intptr_t handle);

// For the trace: the handle and name an open produced, the size of a write.
void note_open(std::intptr_t handle, const char* name);
void note_size(std::size_t size);

// Counts one allocation (after arm); true when it must fail.
bool allocation_fails();

// Writes the trace file, if one was asked for.
void write_trace();

}  // namespace fault
