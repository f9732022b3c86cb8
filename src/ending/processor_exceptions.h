// Processor exceptions of the run: the error number of each, and the report
// that ends the process.
#pragma once

#include <cstdint>

#include "platform/exceptions.h"

namespace ending {

// A processor exception of the run: its severe diagnostic with a traceback
// from the faulting instruction, then end_run with its status.
[[noreturn]] void on_processor_exception(const platform::ProcessorException& exception);

// The error number a processor exception is reported with (157 to 172).
std::uint16_t exception_error_number(std::uint32_t exception_code);

}  // namespace ending
