// The stream layer: the result file, console output and console input. Every
// record is delivered to the OS in one write at the moment it is emitted;
// nothing is buffered.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "records/stream_number.h"

namespace records {

// A stream's state belongs to the stream layer (records/stream_state.h); the run
// holds a stream by reference and uses it through the operations below.
class Stream;

// Opens a formatted sequential file stream: open_or_create for status
// "unknown", open_existing for "old". The name, trimmed of leading blanks and
// trailing blanks and NULs, goes to the OS whole and as given (a relative name
// is the OS's to resolve); a NUL left inside it is refused (error 43). The
// result file may not be the file console output goes to (error 30).
// Diagnostics show its first 256 characters, made absolute. Nothing of an
// existing file is cut at open. A failure ends the run with its diagnostic;
// the stream must not be open.
Stream& open_file_stream(StreamNumber number, std::string_view name,
                         platform::Disposition disposition);

// Console output (unit -1) or console input (unit -4), as `console` names
// it, attached at the first call (the stream's first use) and found attached
// at later ones: to the file or device named by FOR_PRINT / FOR_READ, else to
// the standard handle, else (a standard handle that is not usable) to the
// console itself under the name "CONOUT$" / "CONIN$". A failure ends the run
// with its diagnostic.
Stream& attach_console_stream(StreamNumber console);

// Delivers the bytes to the OS in one write before returning; the first
// delivery to a disk file cuts it right after the bytes. A failure ends the run
// (47 read-only, 38 refused) and leaves a disk file with whole records only.
// A stream that the termination sequence has closed meanwhile takes nothing.
void write_to_stream(Stream& stream, std::string_view bytes);

// Closes the stream if it is open (console input first sets the position of
// a seekable standard input right after the last line used); a failure ends
// the run with error 28, after the OS error line. An output stream into a
// pipe it opened by name (a FIFO) first waits, as wait_until_delivered does.
void close_stream(Stream& stream);

// An output stream into a pipe it opened by name (a FIFO: the result file,
// FOR_PRINT) waits until the pipe's reader has taken every byte; a reader
// gone with bytes unread ends the run with error 38, after the OS error line.
// Nothing to do for other streams, nor for standard output into a pipe.
void wait_until_delivered(Stream& stream);

// Console input from a seekable standard input, shared with whoever reads it
// next: it is read without moving the shared position, and this sets it right
// after the last line used, in one move, once the answers are in. A run ended
// at any instant before, even by a signal that leaves no closing, leaves the
// position where the run found it; from here on it stands after the answers.
// Nothing to do for other input. A failure ends the run with error 28, after
// the OS error line.
void give_back_input(Stream& stream);

// The one way a stream failure ends the run: the stream-failure report with
// the stream's unit and name, after the OS error line for the failures whose
// number does not tell their cause (a failed read, write or close; an open
// that failed for a cause without a number of its own).
[[noreturn]] void fail_stream(Stream& stream, std::uint16_t error_number);

}  // namespace records
