#include "records/streams.h"

#include <algorithm>
#include <array>
#include <new>

#include "diagnostics/diagnostics.h"
#include "records/stream_table.h"

namespace records {

namespace error = diagnostics::error;

namespace stream_table {

namespace {

// Every record of this program fits in this many characters; a longer one
// would make its image grow.
constexpr std::size_t kRecordImageLength = 256;

// The three streams of the program, in one fixed table that outlives every
// thread (the console-event handler may look at it while the process ends).
std::array<Stream, 3> streams;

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

// Only a cause without a number of its own (a sharing conflict, anything
// unforeseen) shows the OS text before the diagnostic.
bool reports_os_error(std::uint32_t os_code) {
  const platform::ErrorKind kind = platform::classify_error(os_code);
  return kind == platform::ErrorKind::sharing || kind == platform::ErrorKind::other;
}

}  // namespace

Stream& slot_for(std::int32_t unit) {
  switch (unit) {
    case kResultFileUnit:
      return streams[0];
    case kConsoleOutputUnit:
      return streams[1];
    default:
      return streams[2];
  }
}

void report_failure(StreamUse& use, Stream& stream, std::uint16_t error_number) {
  use.end();
  fail_stream(stream, error_number);
}

void prepare(Stream& stream, std::int32_t unit, std::string name) {
  stream.unit = unit;
  stream.name = std::move(name);
  stream.handle = platform::kNoHandle;
  stream.owns_handle = false;
  stream.read_only = false;
  stream.disk_file = false;
  stream.terminal = false;
  stream.truncate_pending = false;
  stream.os_error.reset();
}

platform::HandleType open_with_fallback(StreamUse& use, Stream& stream, const Opener& opener) {
  platform::OpenResult opened = opener(platform::Access::read_write);
  if (opened.handle == platform::kNoHandle &&
      platform::classify_error(opened.error) == platform::ErrorKind::access_denied) {
    stream.read_only = true;
    opened = opener(platform::Access::read_only);
  }
  if (opened.handle == platform::kNoHandle) {
    if (reports_os_error(opened.error)) stream.os_error = opened.error;
    report_failure(use, stream, open_failure_number(opened.error));
  }
  stream.handle = opened.handle;
  stream.owns_handle = true;
  return opened.type;
}

void adopt(Stream& stream, platform::Handle handle) {
  stream.handle = handle;
  stream.owns_handle = false;
}

void mark_open(Stream& stream, platform::HandleType type) {
  if (type == platform::HandleType::unknown) type = platform::handle_type(stream.handle);
  stream.disk_file = type == platform::HandleType::disk;
  stream.terminal = type == platform::HandleType::character;
  // The cut after the first record makes the file hold this run's bytes
  // alone. A standard handle opened for appending (a log shared by several
  // runs) is not ours to cut: another writer may have appended meanwhile.
  // Console input is never written, so it is not asked.
  stream.truncate_pending = stream.disk_file && stream.unit != kConsoleInputUnit &&
                            (stream.owns_handle || !platform::appends_at_end(stream.handle));
  stream.image.reserve(kRecordImageLength);
  stream.image.start();
  stream.open = true;
}

std::string trimmed_name(std::string_view name, std::size_t longest) {
  name = name.substr(0, std::min(name.size(), longest));
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return std::string(name);
}

}  // namespace stream_table

namespace {

using namespace stream_table;

Stream& open_named(std::int32_t unit, std::string_view name, platform::Disposition disposition) {
  Stream& stream = slot_for(unit);
  StreamUse use(stream.in_use);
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
  prepare(stream, unit, std::move(resolved));
  // Handing the name cut at its NUL to the OS would open a different file.
  if (path.find('\0') != std::string::npos) report_failure(use, stream, error::bad_file_name);

  const platform::Direction direction =
      unit == kConsoleInputUnit ? platform::Direction::input : platform::Direction::output;
  mark_open(stream, open_with_fallback(
                        use, stream, [&path, disposition, direction](platform::Access access) {
                          return platform::open_file(path, access, disposition, direction);
                        }));
  return stream;
}

// Who closes: the run reports a failure after the OS error line and releases
// what the stream owned; the termination sequence releases nothing (it may run
// in a handler that interrupted the allocator), leaving the memory to the
// ending process, and reports nothing itself.
enum class Closer { run, termination };

// Closes the stream if it is open; returns the OS code of the first step that
// failed, or 0.
std::uint32_t close_in_use(Stream& stream, Closer closer) {
  if (!stream.open) return 0;
  stream.open = false;
  std::uint32_t failure = give_back_unconsumed_input(stream);
  if (stream.owns_handle) {
    const std::uint32_t closed = platform::close_handle(stream.handle);
    if (failure == 0) failure = closed;
  }
  stream.handle = platform::kNoHandle;
  stream.owns_handle = false;
  if (closer == Closer::run) {
    stream.input.reset();
    stream.input_bytes.reset();
    stream.image = text::RecordImage{};
  }
  return failure;
}

}  // namespace

void fail_stream(Stream& stream, std::uint16_t error_number) {
  const std::optional<std::uint32_t> os_error = stream.os_error;
  stream.os_error.reset();
  // A terminal that goes away fails console input's pending read a moment
  // before its hang-up event arrives.
  const bool may_precede_hang_up =
      stream.unit == kConsoleInputUnit && stream.terminal &&
      (error_number == error::end_of_file || error_number == error::read_failed);
  // The name is not copied (a failure may be the lack of memory).
  diagnostics::report_stream_failure(
      {error_number, stream.unit, stream.name, os_error, may_precede_hang_up});
}

Stream& open_file_stream(std::int32_t unit, std::string_view name,
                         platform::Disposition disposition) {
  try {
    return open_named(unit, name, disposition);
  } catch (const std::bad_alloc&) {
    diagnostics::fail(error::out_of_memory);
  }
}

namespace {

// The rare ends of a write, kept out of the path that every record takes.
// Each is called with the stream marked in use by write_to_stream and takes
// that mark over.
[[noreturn, gnu::noinline, gnu::cold]] void fail_write(Stream& stream, std::uint16_t error_number) {
  StreamUse use(stream.in_use);
  report_failure(use, stream, error_number);
}

[[noreturn, gnu::noinline, gnu::cold]] void fail_delivery(Stream& stream,
                                                          platform::WriteResult result) {
  stream.os_error = result.error;
  // The failed record is lost as a whole: a file keeps whole records only.
  if (result.written > 0 && stream.disk_file) {
    platform::take_back_bytes(stream.handle, result.written);
  }
  fail_write(stream, error::write_failed);
}

[[gnu::noinline, gnu::cold]] void cut_after_first_delivery(Stream& stream, std::size_t delivered) {
  stream.truncate_pending = false;
  // A file the stream opened was at its start, so the first delivery ends
  // where the cut goes; a standard handle may have started anywhere.
  const std::int64_t position = stream.owns_handle ? static_cast<std::int64_t>(delivered) : -1;
  if (const std::uint32_t cut = platform::truncate_at_position(stream.handle, position); cut != 0) {
    stream.os_error = cut;
    fail_write(stream, error::write_failed);
  }
}

}  // namespace

// Hot: beside the rest of a table row's path (see platform::write_bytes).
[[gnu::hot]] void write_to_stream(Stream& stream, std::string_view bytes) {
  // The mark is set and cleared by hand, not by a StreamUse, which would cost
  // every record a few instructions: nothing here throws, and the failures
  // above take the mark over.
  stream.in_use.set();
  // Only an open stream is written to; a closed one takes nothing.
  if (stream.open) [[likely]] {
    if (stream.read_only) [[unlikely]]
      fail_write(stream, error::write_to_read_only);
    const platform::WriteResult result =
        platform::write_bytes(stream.handle, bytes.data(), bytes.size());
    if (result.error != 0) [[unlikely]]
      fail_delivery(stream, result);
    if (stream.truncate_pending) [[unlikely]]
      cut_after_first_delivery(stream, bytes.size());
  }
  stream.in_use.clear();
}

void close_stream(Stream& stream) {
  StreamUse use(stream.in_use);
  if (const std::uint32_t failure = close_in_use(stream, Closer::run); failure != 0) {
    stream.os_error = failure;
    report_failure(use, stream, error::close_failed);
  }
  stream.name = std::string();
}

std::optional<diagnostics::StreamFailure> close_all_streams() {
  for (const std::int32_t unit : {kResultFileUnit, kConsoleOutputUnit, kConsoleInputUnit}) {
    Stream& stream = slot_for(unit);
    // In use: a handler interrupted the run inside it; left to the OS.
    if (stream.in_use.is_set()) continue;
    StreamUse use(stream.in_use);
    // The streams after a failed close stay open: the process ends on the
    // failure's report, and the OS releases them.
    if (close_in_use(stream, Closer::termination) != 0) {
      stream.os_error.reset();
      return diagnostics::StreamFailure{error::close_failed, stream.unit, stream.name, {}};
    }
  }
  return std::nullopt;
}

}  // namespace records
