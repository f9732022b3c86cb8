// Processor exceptions on POSIX: the synchronous fault signals, translated into
// exception codes and handed to the portable handler with the stack walked
// from the faulting instruction.
//
// The handler runs on an alternate signal stack, so that a stack overflow can
// still be reported. It restores the default actions first: a fault inside
// the report, with the signal still blocked, then ends the process the default
// way instead of looping.
#include "platform/exceptions.h"

#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>

#include "platform/failure_storage.h"
#include "platform/interruption.h"
#include "platform/posix/stack_walk.h"
#include "platform/stack.h"

namespace platform {

namespace {

namespace code = exception_code;

constexpr int kAnyCode = 0x7FFFFFFF;

// A signal and its si_code, as the code of the Windows exception it stands
// for. The first row of a signal with kAnyCode also serves a signal sent by
// another process (si_code SI_USER and the like), whose cause is unknown.
struct Translation {
  int signal_number;
  int signal_code;
  std::uint32_t exception;
};

constexpr Translation kTranslations[] = {
    {SIGSEGV, SEGV_BNDERR, code::array_bounds_exceeded},
    {SIGSEGV, kAnyCode, code::access_violation},
    {SIGBUS, BUS_ADRALN, code::datatype_misalignment},
    {SIGBUS, kAnyCode, code::in_page_error},
    {SIGILL, ILL_PRVOPC, code::privileged_instruction},
    {SIGILL, ILL_PRVREG, code::privileged_instruction},
    {SIGILL, kAnyCode, code::illegal_instruction},
    {SIGFPE, FPE_INTOVF, code::integer_overflow},
    {SIGFPE, FPE_FLTDIV, code::float_divide_by_zero},
    {SIGFPE, FPE_FLTOVF, code::float_overflow},
    {SIGFPE, FPE_FLTUND, code::float_underflow},
    {SIGFPE, FPE_FLTRES, code::float_inexact_result},
    {SIGFPE, FPE_FLTINV, code::float_invalid_operation},
    {SIGFPE, FPE_FLTSUB, code::array_bounds_exceeded},
    {SIGFPE, kAnyCode, code::integer_divide_by_zero},
    {SIGTRAP, TRAP_TRACE, code::single_step},
    {SIGTRAP, kAnyCode, code::breakpoint},
};

// Bad system calls have no Windows counterpart; they keep the signal number
// as their code.
constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS};

// A fault this close to the stack pointer is the stack running into its
// guard region.
constexpr std::uintptr_t kStackOverflowReach = 64 * 1024;

ProcessorExceptionHandler exception_handler = nullptr;
volatile sig_atomic_t fault_signal = 0;

// How long the report may take (set by catch_processor_exceptions).
unsigned report_seconds = 5;

// The handler's own stack. Static storage costs nothing until a fault uses it.
EXAMDRAW_FAILURE_STORAGE alignas(16) char alternate_stack[256 * 1024];

std::uint32_t translate(int signal_number, const siginfo_t& info) {
  const bool sent = info.si_code <= 0;  // SI_USER, SI_QUEUE, SI_TKILL...
  for (const Translation& row : kTranslations) {
    if (row.signal_number != signal_number) continue;
    if (row.signal_code == kAnyCode || (!sent && row.signal_code == info.si_code)) {
      return row.exception;
    }
  }
  return static_cast<std::uint32_t>(signal_number);
}

// A processor missing from these two ladders must not build: a zero here
// would quietly turn off the detection of stack overflow.
std::uintptr_t context_pc(const ucontext_t& context) {
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(context.uc_mcontext.pc);
#else
#error "context_pc: name this processor's program counter in ucontext_t"
#endif
}

std::uintptr_t context_sp(const ucontext_t& context) {
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(context.uc_mcontext.sp);
#else
#error "context_sp: name this processor's stack pointer in ucontext_t"
#endif
}

bool is_stack_overflow(const siginfo_t& info, const ucontext_t& context) {
  if (info.si_code <= 0) return false;
  const auto fault = reinterpret_cast<std::uintptr_t>(info.si_addr);
  const std::uintptr_t sp = context_sp(context);
  if (sp == 0) return false;
  const std::uintptr_t distance = fault > sp ? fault - sp : sp - fault;
  return distance <= kStackOverflowReach;
}

void restore_defaults() {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (const int signal_number : kCaughtSignals) sigaction(signal_number, &standard, nullptr);
}

void on_report_timeout(int) {
  signal(fault_signal, SIG_DFL);
  sigset_t fault;
  sigemptyset(&fault);
  sigaddset(&fault, fault_signal);
  pthread_sigmask(SIG_UNBLOCK, &fault, nullptr);
  raise(fault_signal);
  _exit(128 + fault_signal);
}

void arm_report_timeout(int signal_number) {
  fault_signal = signal_number;
  struct sigaction timeout {};
  timeout.sa_handler = on_report_timeout;
  sigfillset(&timeout.sa_mask);
  sigaction(SIGALRM, &timeout, nullptr);
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);
  alarm(report_seconds);
}

void on_fault(int signal_number, siginfo_t* info, void* raw_context) {
  restore_defaults();
  enter_interrupting_report();
  arm_report_timeout(signal_number);
  const ucontext_t& context = *static_cast<const ucontext_t*>(raw_context);

  ProcessorException exception;
  exception.code = translate(signal_number, *info);
  if (signal_number == SIGSEGV && is_stack_overflow(*info, context)) {
    exception.code = code::stack_overflow;
  }
  const std::uintptr_t pc = context_pc(context);
  if (pc != 0) {
    capture_stack_from(pc, exception.frames);
  } else {
    capture_stack(exception.frames);
  }
  exception_handler(exception);
  // Not reached; should the handler return, the fault takes its default course
  // when the instruction runs again (or, for a sent signal, now).
  raise(signal_number);
}

}  // namespace

void catch_processor_exceptions(ProcessorExceptionHandler handler, unsigned seconds) {
  exception_handler = handler;
  report_seconds = seconds;
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  stack.ss_flags = 0;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigfillset(&action.sa_mask);  // nothing else interrupts the report
  for (const int signal_number : kCaughtSignals) sigaction(signal_number, &action, nullptr);
}

}  // namespace platform
