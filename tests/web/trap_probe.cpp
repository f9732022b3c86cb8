// A test program for the WebAssembly builds: the program's start-up, then one
// deliberate trap of the wasm code, chosen by the first line of standard
// input, so that the report of each can be checked under node
// (tests/e2e/node_limits_test.cpp) and in the page (tests/web/page_test.js,
// where the first line is what is typed as the group):
//
//   echo out-of-bounds | node examdraw_trap_probe.js
//   (out-of-bounds | unreachable | divide-by-zero)
//
// Each trap happens in a routine of its own, which the traceback's first row
// must name. The operands are volatile, so that the compiler neither sees the
// trap coming nor folds it away.
#include <cstdint>
#include <cstdio>
#include <string>

#include "run/start_up.h"

namespace {

// Far past the end of any memory the module can have below 4 GiB.
volatile std::uintptr_t beyond_memory = 0xFFFFFFF0u;
volatile int dividend = 1;
volatile int divisor = 0;
volatile bool never = false;

[[gnu::noinline]] int read_beyond_memory() {
  return *reinterpret_cast<volatile int*>(beyond_memory);
}

[[gnu::noinline]] int divide_by_zero() {
  return dividend / divisor;
}

[[gnu::noinline]] int reach_the_unreachable() {
  if (!never) __builtin_trap();
  return 0;
}

}  // namespace

int main() {
  run::start_up();

  char line[64] = {};
  if (std::fgets(line, sizeof line, stdin) == nullptr) line[0] = '\0';
  std::string fault(line);
  while (!fault.empty() && (fault.back() == '\n' || fault.back() == '\r')) fault.pop_back();
  if (fault == "out-of-bounds") return read_beyond_memory();
  if (fault == "divide-by-zero") return divide_by_zero();
  if (fault == "unreachable") return reach_the_unreachable();
  std::fputs("usage: the first input line is out-of-bounds, divide-by-zero or unreachable\n",
             stderr);
  return 2;
}
