// The program's streams, by the unit numbers that diagnostics show.
#pragma once

#include <cstdint>

namespace records {

enum class StreamNumber : std::int32_t { result_file = 1, console_output = -1, console_input = -4 };

}  // namespace records
