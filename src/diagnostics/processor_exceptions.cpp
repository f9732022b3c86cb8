// Processor exceptions of the run: the exception code's error number, the
// severe diagnostic with a traceback from the faulting instruction, the end.
//
// This runs inside a signal handler (or its equivalent): it assembles the
// report in the reserved buffer and reads only switches read at start-up.
#include "diagnostics/processor_exceptions.h"

#include <array>

#include "diagnostics/issue.h"
#include "diagnostics/report.h"
#include "diagnostics/termination.h"
#include "platform/exceptions.h"

namespace diagnostics {

namespace {

struct ExceptionEntry {
  std::uint16_t code_low;  // the low 16 bits of the exception code
  std::uint16_t number;
};

namespace code = platform::exception_code;

constexpr std::uint16_t low16(std::uint32_t value) {
  return static_cast<std::uint16_t>(value & 0xFFFFu);
}

constexpr std::array kExceptionNumbers{
    ExceptionEntry{low16(code::access_violation), 157},
    ExceptionEntry{low16(code::datatype_misalignment), 158},
    ExceptionEntry{low16(code::breakpoint), 159},
    ExceptionEntry{low16(code::single_step), 160},
    ExceptionEntry{low16(code::array_bounds_exceeded), 161},
    ExceptionEntry{low16(code::float_denormal_operand), 162},
    ExceptionEntry{low16(code::float_stack_check), 163},
    ExceptionEntry{low16(code::integer_divide_by_zero), 164},
    ExceptionEntry{low16(code::integer_overflow), 165},
    ExceptionEntry{low16(code::privileged_instruction), 166},
    ExceptionEntry{low16(code::in_page_error), 167},
    ExceptionEntry{low16(code::illegal_instruction), 168},
    ExceptionEntry{low16(code::noncontinuable_exception), 169},
    ExceptionEntry{low16(code::stack_overflow), 170},
    ExceptionEntry{low16(code::invalid_disposition), 171},
};
constexpr std::uint16_t kOtherException = 172;

}  // namespace

std::uint16_t exception_error_number(std::uint32_t exception_code) {
  for (const ExceptionEntry& entry : kExceptionNumbers) {
    if (entry.code_low == low16(exception_code)) return entry.number;
  }
  return kOtherException;
}

void on_processor_exception(const platform::ProcessorException& exception) {
  const std::uint32_t status = severe_status(exception_error_number(exception.code));
  const std::int64_t low = low16(exception.code);
  const Argument code_in_hex_and_decimal[] = {low, low};
  emit_diagnostic(reserved_memory(), status, code_in_hex_and_decimal,
                  number_of(status) == kOtherException ? 2 : 0, &exception.frames);
  end_run(status);
}

}  // namespace diagnostics
