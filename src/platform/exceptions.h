// Processor exceptions: the faults of the run's own code, reported with the
// stack they struck in.
//
// Set up once, at start-up. The route from an exception to the handler runs
// while the process is ending and takes no lock that the interrupted run may
// hold.
#pragma once

#include <cstdint>

#include "platform/stack.h"

namespace platform {

// Exception codes, in the numbering of the Windows exception records. Every OS
// reports its processor exceptions in these codes; an OS event that has no
// counterpart gets a code of its own outside this list.
namespace exception_code {
inline constexpr std::uint32_t access_violation = 0xC0000005u;
inline constexpr std::uint32_t datatype_misalignment = 0x80000002u;
inline constexpr std::uint32_t breakpoint = 0x80000003u;
inline constexpr std::uint32_t single_step = 0x80000004u;
inline constexpr std::uint32_t array_bounds_exceeded = 0xC000008Cu;
inline constexpr std::uint32_t float_denormal_operand = 0xC000008Du;
inline constexpr std::uint32_t float_divide_by_zero = 0xC000008Eu;
inline constexpr std::uint32_t float_inexact_result = 0xC000008Fu;
inline constexpr std::uint32_t float_invalid_operation = 0xC0000090u;
inline constexpr std::uint32_t float_overflow = 0xC0000091u;
inline constexpr std::uint32_t float_stack_check = 0xC0000092u;
inline constexpr std::uint32_t float_underflow = 0xC0000093u;
inline constexpr std::uint32_t integer_divide_by_zero = 0xC0000094u;
inline constexpr std::uint32_t integer_overflow = 0xC0000095u;
inline constexpr std::uint32_t privileged_instruction = 0xC0000096u;
inline constexpr std::uint32_t in_page_error = 0xC0000006u;
inline constexpr std::uint32_t illegal_instruction = 0xC000001Du;
inline constexpr std::uint32_t noncontinuable_exception = 0xC0000025u;
inline constexpr std::uint32_t stack_overflow = 0xC00000FDu;
inline constexpr std::uint32_t invalid_disposition = 0xC0000026u;
}  // namespace exception_code

struct ProcessorException {
  std::uint32_t code = 0;  // see exception_code
  StackFrames frames;      // the faulting instruction first, then its callers
};

// Must not return: it reports and ends the process.
using ProcessorExceptionHandler = void (*)(const ProcessorException& exception);

// Routes the processor exceptions of the calling thread (the run's) to
// `handler`, which runs on a stack of its own, so that a stack overflow can be
// reported too. The OS default handling is restored before the handler is
// called: a second exception while reporting ends the process the default way,
// and so does a report still unfinished after `report_seconds` (it can hang
// only on a lock the interrupted code held).
void catch_processor_exceptions(ProcessorExceptionHandler handler, unsigned report_seconds);

}  // namespace platform
