// Inside the stream layer: the table of streams and the steps that the result
// file and the console streams share. Not for use outside src/records/streams*.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "records/streams.h"

namespace records::stream_table {

// The slot of unit 1, -1 or -4. The table outlives every thread.
Stream& slot_for(std::int32_t unit);

// Ends the use of the stream and the run through the stream-failure report,
// with the stream's stored OS code (then forgotten) and its name. Every
// failure path goes through here, so that no path reports (and so
// terminates, which closes streams) while a stream is still in use.
[[noreturn]] void report_failure(StreamUse& use, Stream& stream, std::uint16_t error_number);

// Fills a slot for a fresh open: unit and name, no handle, no flags.
void prepare(Stream& stream, std::int32_t unit, std::string name);

// One attempt at opening the object of a stream with the given access.
using Opener = std::function<platform::OpenResult(platform::Access)>;

// Opens for reading and writing; after access denied, once more for reading
// only, marking the stream read-only either way. A failure ends the run with
// the number the open-failure table gives for the last attempt's error.
// Returns the type of what was opened, when the open learned it.
platform::HandleType open_with_fallback(StreamUse& use, Stream& stream, const Opener& opener);

// Takes a handle the stream did not open (a standard handle), not to be closed.
void adopt(Stream& stream, platform::Handle handle);

// Last step of every open and attach: the disk-file and truncate-pending
// flags from the handle's type (asked for when `type` is unknown; no cut is
// pending for a standard handle opened for appending), the record image with its room
// (a lack of memory throws std::bad_alloc, which the public operations turn into error 41), and the
// stream is open.
void mark_open(Stream& stream, platform::HandleType type);

// The longest name that diagnostics show.
inline constexpr std::size_t kShownNameLength = 256;

// No leading blanks, no trailing blanks or NULs; cut to `longest` characters
// first.
std::string trimmed_name(std::string_view name, std::size_t longest = SIZE_MAX);

// The OS position of standard input moved back over the bytes read but not
// used (console input only). Returns 0 or the OS code.
std::uint32_t give_back_unconsumed_input(Stream& stream);

}  // namespace records::stream_table
