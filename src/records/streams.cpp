#include "records/streams.h"

#include <new>
#include <optional>
#include <string>

#include "diagnostics/status.h"
#include "ending/termination.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "records/stream_opening.h"
#include "records/stream_state.h"

namespace records {

namespace error = diagnostics::error;
using namespace stream_opening;

namespace {

Stream& open_named(StreamNumber number, std::string_view name, platform::Disposition disposition) {
  Stream& stream = slot_for(number);
  StreamUse use(stream);
  // The system gets the name as given, whole, and resolves a relative one
  // against its own current folder: a name of our making (cut, or made
  // absolute by text) could reach another file than the one named.
  const std::string path = trimmed_name(name);
  // Diagnostics show at most 256 characters of it, made absolute; the OS
  // reads a name only up to its first NUL, so they show no more than that.
  const std::string shown = trimmed_name(name, kShownNameLength);
  const std::string shown_to_nul = shown.substr(0, shown.find('\0'));
  std::string resolved = platform::absolute_path(shown_to_nul);
  if (resolved.empty()) resolved = shown_to_nul;
  stream.reset(std::move(resolved));
  // Handing the name cut at its NUL to the OS would open a different file.
  if (path.find('\0') != std::string::npos) report_failure(use, stream, error::bad_file_name);

  const platform::Direction direction = number == StreamNumber::console_input
                                            ? platform::Direction::input
                                            : platform::Direction::output;
  const platform::HandleType type =
      open_with_fallback(use, stream, [&path, disposition, direction](platform::Access access) {
        return platform::open_file(path, access, disposition, direction);
      });
  // The result file must not be the file console output already goes to (a
  // redirection of standard output onto it): the prompts and the stamp would
  // land inside the table, or the table over them. Only console output that
  // is a disk file can be that file; others cost the run no question.
  if (number == StreamNumber::result_file) {
    const Stream& console = slot_for(StreamNumber::console_output);
    if (console.is_open() && console.disk_file()) {
      if (const std::uint32_t shared =
              platform::refuse_same_file(stream.handle(), console.handle());
          shared != 0) {
        platform::close_handle(stream.handle());
        stream.take_handle(platform::kNoHandle, false);
        stream.note_os_error(shared);
        report_failure(use, stream, error::open_failed);
      }
    }
  }
  stream.mark_open(type);
  return stream;
}

}  // namespace

void fail_stream(Stream& stream, std::uint16_t error_number) {
  stream.fail(error_number);
}

Stream& open_file_stream(StreamNumber number, std::string_view name,
                         platform::Disposition disposition) {
  try {
    return open_named(number, name, disposition);
  } catch (const std::bad_alloc&) {
    ending::fail(error::out_of_memory);
  }
}

namespace {

// The rare ends of a write, kept out of the path that every record takes.
// Each is called with the stream marked in use by write_to_stream and takes
// that mark over.
[[noreturn, gnu::noinline, gnu::cold]] void fail_write(Stream& stream, std::uint16_t error_number) {
  StreamUse use(stream);
  report_failure(use, stream, error_number);
}

[[noreturn, gnu::noinline, gnu::cold]] void fail_delivery(Stream& stream,
                                                          platform::WriteResult result) {
  stream.note_os_error(result.error);
  // The failed record is lost as a whole: a file keeps whole records only.
  if (result.written > 0 && stream.disk_file()) {
    platform::take_back_bytes(stream.handle(), result.written);
  }
  fail_write(stream, error::write_failed);
}

[[gnu::noinline, gnu::cold]] void cut_after_first_delivery(Stream& stream, std::size_t delivered) {
  stream.truncate_done();
  // A file the stream opened was at its start, so the first delivery ends
  // where the cut goes; a standard handle may have started anywhere.
  const std::int64_t position = stream.owns_handle() ? static_cast<std::int64_t>(delivered) : -1;
  if (const std::uint32_t cut = platform::truncate_at_position(stream.handle(), position);
      cut != 0) {
    stream.note_os_error(cut);
    fail_write(stream, error::write_failed);
  }
}

}  // namespace

// Hot: beside the rest of a table row's path (see platform::write_bytes).
[[gnu::hot]] void write_to_stream(Stream& stream, std::string_view bytes) {
  // The mark is set and cleared by hand, not by a StreamUse, which would cost
  // every record a few instructions: nothing here throws, and the failures
  // above take the mark over.
  // What the ending reads too (the mark, whether the stream is open, its
  // handle) is reached through one reference.
  ending::OpenStream& closing = stream.closing();
  closing.in_use.set();
  // Only an open stream is written to; a closed one takes nothing.
  if (closing.facts.open) [[likely]] {
    if (stream.read_only()) [[unlikely]]
      fail_write(stream, error::write_to_read_only);
    const platform::WriteResult result =
        platform::write_bytes(closing.facts.handle, bytes.data(), bytes.size());
    if (result.error != 0) [[unlikely]]
      fail_delivery(stream, result);
    if (stream.truncate_pending()) [[unlikely]]
      cut_after_first_delivery(stream, bytes.size());
  }
  closing.in_use.clear();
}

void give_back_input(Stream& stream) {
  StreamUse use(stream);
  if (const std::uint32_t refused = stream.give_back_read_ahead(); refused != 0) {
    stream.note_os_error(refused);
    report_failure(use, stream, error::close_failed);
  }
}

namespace {

// Bytes still in a pipe are not delivered yet: a reader that leaves without
// them loses them, so the run waits for the reader to take them. Only a pipe
// the stream opened by name (a FIFO) is waited for: standard output into a
// pipe is the caller's, whose reader may stop reading when it likes (a write
// after it left still fails). A disk file or a terminal has taken the bytes
// already, and is not asked.
void wait_for_reader(StreamUse& use, Stream& stream) {
  if (!stream.is_open() || stream.number() == StreamNumber::console_input ||
      !stream.owns_handle() || stream.disk_file() || stream.terminal()) {
    return;
  }
  if (const std::uint32_t unread = platform::wait_until_read(stream.handle()); unread != 0) {
    stream.note_os_error(unread);
    report_failure(use, stream, error::write_failed);
  }
}

}  // namespace

void wait_until_delivered(Stream& stream) {
  StreamUse use(stream);
  wait_for_reader(use, stream);
}

void close_stream(Stream& stream) {
  StreamUse use(stream);
  wait_for_reader(use, stream);
  if (const std::uint32_t failure = stream.close(); failure != 0) {
    stream.note_os_error(failure);
    report_failure(use, stream, error::close_failed);
  }
}

}  // namespace records
