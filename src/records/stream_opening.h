// Inside the stream layer: the table of the program's streams and the steps
// of opening that the result file and the console streams share. Not for use
// outside src/records/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "records/stream_number.h"
#include "records/stream_state.h"

namespace records::stream_opening {

// The stream of a number. The table outlives every thread.
Stream& slot_for(StreamNumber number);

// Ends the use of the stream and the run through Stream::fail. Every failure
// path goes through here, so that no path reports (and so terminates, which
// closes streams) while a stream is still in use.
[[noreturn]] void report_failure(StreamUse& use, Stream& stream, std::uint16_t error_number);

// One attempt at opening the object of a stream with the given access.
using Opener = std::function<platform::OpenResult(platform::Access)>;

// Opens for reading and writing; after access denied, once more for reading
// only, marking the stream read-only either way. A failure ends the run with
// the number the open-failure table gives for the last attempt's error.
// Returns the type of what was opened, when the open learned it.
platform::HandleType open_with_fallback(StreamUse& use, Stream& stream, const Opener& opener);

// The longest name that diagnostics show.
inline constexpr std::size_t kShownNameLength = 256;

// No leading blanks, no trailing blanks or NULs; cut to `longest` characters
// first.
std::string trimmed_name(std::string_view name, std::size_t longest = SIZE_MAX);

}  // namespace records::stream_opening
