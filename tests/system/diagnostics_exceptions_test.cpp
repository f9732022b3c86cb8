// Real processor exceptions in a child process: each ends with its
// diagnostic, a traceback from the faulting instruction and its status.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ending/handlers.h"

namespace diagnostics {
namespace {

const char kHeader[] = "Image +PC +Routine +Line +Source +\r\n";

std::string report_pattern(const std::string& line) {
  return "^" + line + "\r\n" + kHeader;
}

volatile std::uintptr_t low_address = 16;
volatile int zero = 0;
volatile int numerator = 7;
volatile int sink_value = 0;

void write_to_low_address() {
  *reinterpret_cast<volatile int*>(low_address) = 1;
}
// The division is the point: the sanitizer build must let the processor trap.
__attribute__((no_sanitize("undefined"))) void divide_by_zero() {
  sink_value = numerator / zero;
}

// The processor's own breakpoint instruction: BRK on arm64, INT3 on x86.
void hit_breakpoint() {
#if defined(__aarch64__)
  asm volatile("brk #0");
#elif defined(__x86_64__) || defined(__i386__)
  asm volatile("int3");
#else
  raise(SIGTRAP);
#endif
}

// Deep enough to run into the stack's guard (the limit is far below the
// address space); the array keeps every frame large and the call from
// becoming a loop.
volatile int limit = 1 << 30;
int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == limit) return frame[0];
  return recurse(depth + 1) + frame[0];
}
void overflow_the_stack() {
  sink_value = recurse(0);
}

void install() {
  ending::install_processor_exception_handler();
}

TEST(ProcessorExceptionsDeathTest, AccessViolation) {
  EXPECT_EXIT((install(), write_to_low_address()), testing::ExitedWithCode(157),
              report_pattern("forrtl: severe \\(157\\): Program Exception - access violation"));
}

TEST(ProcessorExceptionsDeathTest, IntegerDivideByZero) {
#if defined(__aarch64__)
  // ARM's integer division does not trap: a division by zero gives 0 and the
  // run goes on, so on arm64 error 164 comes only from a SIGFPE sent by
  // another process (SignalsSentWithoutAFault). What is checked here is that
  // the division neither traps nor ends the process.
  EXPECT_EXIT((install(), divide_by_zero(), std::_Exit(sink_value == 0 ? 3 : 4)),
              testing::ExitedWithCode(3), "^$");
#else
  EXPECT_EXIT(
      (install(), divide_by_zero()), testing::ExitedWithCode(164),
      report_pattern("forrtl: severe \\(164\\): Program Exception - integer divide by zero"));
#endif
}

TEST(ProcessorExceptionsDeathTest, BreakpointInstruction) {
  EXPECT_EXIT((install(), hit_breakpoint()), testing::ExitedWithCode(159),
              report_pattern("forrtl: severe \\(159\\): Program Exception - breakpoint"));
}

TEST(ProcessorExceptionsDeathTest, StackOverflow) {
  EXPECT_EXIT((install(), overflow_the_stack()), testing::ExitedWithCode(170),
              report_pattern("forrtl: severe \\(170\\): Program Exception - stack overflow"));
}

TEST(ProcessorExceptionsDeathTest, SignalsSentWithoutAFault) {
  struct Case {
    int signal_number;
    int number;
    std::string line;
  };
  const Case cases[] = {
      {SIGSEGV, 157, "forrtl: severe \\(157\\): Program Exception - access violation"},
      {SIGBUS, 167, "forrtl: severe \\(167\\): Program Exception - in page error"},
      {SIGILL, 168, "forrtl: severe \\(168\\): Program Exception - illegal instruction"},
      {SIGFPE, 164, "forrtl: severe \\(164\\): Program Exception - integer divide by zero"},
      {SIGTRAP, 159, "forrtl: severe \\(159\\): Program Exception - breakpoint"},
      {SIGSYS, 172, "forrtl: severe \\(172\\): Program Exception - exception code = 0x1f \\(31\\)"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT((install(), raise(c.signal_number)), testing::ExitedWithCode(c.number),
                report_pattern(c.line))
        << c.signal_number;
  }
}

TEST(ProcessorExceptionsDeathTest, NoTracebackWhenSwitchedOff) {
  EXPECT_EXIT(
      {
        setenv("FOR_DISABLE_STACK_TRACE", "Y", 1);
        install();
        write_to_low_address();
      },
      testing::ExitedWithCode(157),
      "^forrtl: severe \\(157\\): Program Exception - access violation\r\n$");
}

}  // namespace
}  // namespace diagnostics
