// A test program for the Windows builds: the program's start-up, then one
// deliberate processor exception, chosen by the first argument, so that the
// report of each can be checked (tests/e2e/windows_exceptions_test.cpp):
//
//   examdraw_exception_probe access-violation | divide-by-zero | stack-overflow
//
// Each fault happens in a routine of its own, which the traceback's first
// row must name. The operands are volatile, so that the compiler neither
// sees the fault coming nor folds it away.
#include <cstdio>
#include <string_view>

#include "run/start_up.h"

namespace {

int* volatile no_object = nullptr;
volatile int dividend = 1;
volatile int divisor = 0;
// Never reached: it keeps the recursion from being endless in the compiler's
// eyes.
volatile int deepest = -1;

[[gnu::noinline]] int read_through_null() {
  return *no_object;
}

[[gnu::noinline]] int divide_by_zero() {
  return dividend / divisor;
}

[[gnu::noinline]] int recurse_forever(int depth) {
  if (depth == deepest) return 0;
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return recurse_forever(depth + 1) + frame[0];
}

}  // namespace

int main(int argc, char** argv) {
  run::start_up();

  const std::string_view fault = argc > 1 ? argv[1] : "";
  if (fault == "access-violation") return read_through_null();
  if (fault == "divide-by-zero") return divide_by_zero();
  if (fault == "stack-overflow") return recurse_forever(0);
  std::fputs("usage: examdraw_exception_probe access-violation|divide-by-zero|stack-overflow\n",
             stderr);
  return 2;
}
