// The stream layer: the result file (unit 1), console output (unit -1) and
// console input (unit -4). Every record is delivered to the OS in one write
// at the moment it is emitted; nothing is buffered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/diagnostics.h"
#include "platform/files.h"
#include "records/stream_use.h"
#include "text/input_lines.h"
#include "text/record_image.h"

namespace records {

inline constexpr std::int32_t kResultFileUnit = 1;
inline constexpr std::int32_t kConsoleOutputUnit = -1;
inline constexpr std::int32_t kConsoleInputUnit = -4;

struct Stream {
  std::int32_t unit = 0;
  bool open = false;
  std::string name;  // resolved name, shown by diagnostics
  platform::Handle handle = platform::kNoHandle;
  bool owns_handle = false;  // opened by us, so closed by us
  bool read_only = false;
  bool disk_file = false;
  bool terminal = false;  // a character device: a terminal, or the null device
  bool truncate_pending = false;
  std::optional<std::uint32_t> os_error;  // code of the last failure
  text::RecordImage image;
  std::unique_ptr<text::ByteSource> input_bytes;  // console input only
  std::unique_ptr<text::InputLines> input;        // console input only
  // Set while the run writes, reads, opens or closes it; the stream closing of
  // a handler that interrupted the run skips it then.
  InUseMark in_use;
};

// Opens a formatted sequential file stream: open_or_create for status
// "unknown", open_existing for "old". The name, trimmed of leading blanks and
// trailing blanks and NULs, goes to the OS whole and as given (a relative name
// is the OS's to resolve); a NUL left inside it is refused (error 43).
// Diagnostics show its first 256 characters, made absolute. Nothing of an
// existing file is cut at open. A failure ends the run with its diagnostic;
// the unit must not be open.
Stream& open_file_stream(std::int32_t unit, std::string_view name,
                         platform::Disposition disposition);

enum class Console { output, input };

// Console output (unit -1) or console input (unit -4), attached at the first
// call (the stream's first use) and found attached at later ones: to the file
// or device named by FOR_PRINT / FOR_READ, else to the standard handle, else
// (a standard handle that is not usable) to the console itself under the name
// "CONOUT$" / "CONIN$". A failure ends the run with its diagnostic.
Stream& attach_console_stream(Console which);

// Delivers the bytes to the OS in one write before returning; the first
// delivery to a disk file cuts it right after the bytes. A failure ends the run
// (47 read-only, 38 refused) and leaves a disk file with whole records only.
// A stream that the termination sequence has closed meanwhile takes nothing.
void write_to_stream(Stream& stream, std::string_view bytes);

// Closes the stream if it is open (console input first gives unread input
// back to a seekable standard input); a failure ends the run with error 28,
// after the OS error line.
void close_stream(Stream& stream);

// The one way a stream failure ends the run: the stream-failure report with
// the stream's unit, name and stored OS code (then forgotten).
[[noreturn]] void fail_stream(Stream& stream, std::uint16_t error_number);

// The termination sequence's stream closing: closes every open stream,
// skipping any the run marked as in use. Releases no memory and takes no lock,
// since it may run in a handler that interrupted the run. Reports nothing: a
// close failure stops the closing and is returned (error 28, the stream's unit
// and name, no OS code) for the ending to report.
std::optional<diagnostics::StreamFailure> close_all_streams();

// The lines of console input, read from the attached stream `input`.
text::LineSource& console_input_lines(Stream& input);

}  // namespace records
