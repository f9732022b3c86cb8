/*
 * Keeps the three streams in one fixed table, each beside its row of the ending's table, with the
 * steps shared by named files and console streams. Every failure path goes through report_failure,
 * which clears the in-use mark before fail ends the run, so the ending can still close the stream.
 */
#include "records/stream_table.h"

#include <algorithm>
#include <array>

#include "diagnostics/status.h"
#include "ending/open_streams.h"
#include "platform/errors.h"

namespace records::stream_table {

namespace {

namespace error = diagnostics::error;

// The three streams of the program, in one fixed table that outlives every
// thread, each beside its row of the ending's table.
std::array<Stream, ending::kOpenStreamCount> streams{
    Stream(StreamNumber::result_file, ending::open_stream(0)),
    Stream(StreamNumber::console_output, ending::open_stream(1)),
    Stream(StreamNumber::console_input, ending::open_stream(2)),
};

// Kinds without a number of their own fall through to open_failed.
std::uint16_t open_failure_number(std::uint32_t os_code) {
  switch (platform::classify_error(os_code)) {
    case platform::ErrorKind::not_found:
      return error::file_not_found;
    case platform::ErrorKind::access_denied:
      return error::permission_denied;
    case platform::ErrorKind::no_device:
      return error::no_such_device;
    case platform::ErrorKind::bad_name:
      return error::bad_file_name;
    case platform::ErrorKind::too_many_files:
    case platform::ErrorKind::sharing:
    case platform::ErrorKind::other:
      break;
  }
  return error::open_failed;
}

}  // namespace

// Console input, and any value outside the three named ones, lands in the last slot.
Stream& slot_for(StreamNumber number) {
  switch (number) {
    case StreamNumber::result_file:
      return streams[0];
    case StreamNumber::console_output:
      return streams[1];
    case StreamNumber::console_input:
      break;
  }
  return streams[2];
}

// fail never returns, so the StreamUse destructor would not run to clear the mark.
void report_failure(StreamUse& use, Stream& stream, std::uint16_t error_number) {
  use.end();
  stream.fail(error_number);
}

platform::HandleType open_with_fallback(StreamUse& use, Stream& stream, const Opener& opener) {
  platform::OpenResult opened = opener(platform::Access::read_write);
  // Only access denied earns the retry, and the stream stays read-only even if that retry fails
  // too.
  if (opened.handle == platform::kNoHandle &&
      platform::classify_error(opened.error) == platform::ErrorKind::access_denied) {
    stream.mark_read_only();
    opened = opener(platform::Access::read_only);
  }
  if (opened.handle == platform::kNoHandle) {
    stream.note_os_error(opened.error);
    report_failure(use, stream, open_failure_number(opened.error));
  }
  // Reached only with a real handle, since report_failure never returns.
  stream.take_handle(opened.handle, true);
  return opened.type;
}

std::string trimmed_name(std::string_view name, std::size_t longest) {
  // The cut comes before trimming: with longest 4, "  ab c" becomes "  ab", then "ab".
  name = name.substr(0, std::min(name.size(), longest));
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return std::string(name);
}

}  // namespace records::stream_table
