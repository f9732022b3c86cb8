// Processor exceptions of the run: the exception code's error number, the
// severe diagnostic with a traceback from the faulting instruction, the end.
//
// This runs inside a signal handler (or its equivalent): it assembles the
// report in the reserved buffer and reads only switches read at start-up.
#include "ending/processor_exceptions.h"

#include <array>

#include "diagnostics/catalogue.h"
#include "diagnostics/report.h"
#include "diagnostics/status.h"
#include "ending/termination.h"
#include "platform/exceptions.h"

namespace ending {

namespace {

struct ExceptionEntry {
  std::uint16_t code_low;  // the low 16 bits of the exception code
  std::uint16_t number;
};

namespace code = platform::exception_code;
namespace error = diagnostics::error;

constexpr std::uint16_t low16(std::uint32_t value) {
  return static_cast<std::uint16_t>(value & 0xFFFFu);
}

constexpr std::array kExceptionNumbers{
    ExceptionEntry{low16(code::access_violation), error::exception_access_violation},
    ExceptionEntry{low16(code::datatype_misalignment), error::exception_datatype_misalignment},
    ExceptionEntry{low16(code::breakpoint), error::exception_breakpoint},
    ExceptionEntry{low16(code::single_step), error::exception_single_step},
    ExceptionEntry{low16(code::array_bounds_exceeded), error::exception_array_bounds_exceeded},
    ExceptionEntry{low16(code::float_denormal_operand), error::exception_float_denormal_operand},
    ExceptionEntry{low16(code::float_stack_check), error::exception_float_stack_check},
    ExceptionEntry{low16(code::integer_divide_by_zero), error::exception_integer_divide_by_zero},
    ExceptionEntry{low16(code::integer_overflow), error::exception_integer_overflow},
    ExceptionEntry{low16(code::privileged_instruction), error::exception_privileged_instruction},
    ExceptionEntry{low16(code::in_page_error), error::exception_in_page_error},
    ExceptionEntry{low16(code::illegal_instruction), error::exception_illegal_instruction},
    ExceptionEntry{low16(code::noncontinuable_exception),
                   error::exception_noncontinuable_exception},
    ExceptionEntry{low16(code::stack_overflow), error::exception_stack_overflow},
    ExceptionEntry{low16(code::invalid_disposition), error::exception_invalid_disposition},
};

}  // namespace

std::uint16_t exception_error_number(std::uint32_t exception_code) {
  for (const ExceptionEntry& entry : kExceptionNumbers) {
    if (entry.code_low == low16(exception_code)) return entry.number;
  }
  return error::exception_other;
}

void on_processor_exception(const platform::ProcessorException& exception) {
  const std::uint32_t status = diagnostics::status_of(exception_error_number(exception.code));
  const std::int64_t low = low16(exception.code);
  const diagnostics::Argument code_in_hex_and_decimal[] = {low, low};
  diagnostics::emit_diagnostic(diagnostics::reserved_memory(), status, code_in_hex_and_decimal,
                               diagnostics::number_of(status) == error::exception_other ? 2 : 0,
                               &exception.frames);
  end_run(status);
}

}  // namespace ending
