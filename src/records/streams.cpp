#include "records/streams.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "diagnostics/diagnostics.h"

namespace records {

namespace {

namespace error = diagnostics::error;

// The three streams of the program, in one fixed table that outlives every
// thread (the console-event handler may look at it while the process ends).
std::array<Stream, 3> stream_table;

Stream& slot_for(std::int32_t unit) {
  switch (unit) {
    case kResultFileUnit:
      return stream_table[0];
    case kConsoleOutputUnit:
      return stream_table[1];
    default:
      return stream_table[2];
  }
}

[[noreturn]] void fail_stream(Stream& stream, std::uint16_t error_number) {
  const std::optional<std::uint32_t> os_error = stream.os_error;
  stream.os_error.reset();
  diagnostics::report_stream_failure(error_number, stream.unit, stream.name, os_error);
}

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

// Only the "other" kinds keep their OS code for the OS error line.
bool reports_os_error(std::uint32_t os_code) {
  const platform::ErrorKind kind = platform::classify_error(os_code);
  return kind == platform::ErrorKind::sharing || kind == platform::ErrorKind::other;
}

bool same_keyword(std::string_view given, std::string_view keyword) {
  while (!given.empty() && given.back() == ' ') given.remove_suffix(1);
  return std::equal(given.begin(), given.end(), keyword.begin(), keyword.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string trimmed_name(std::string_view name) {
  name = name.substr(0, std::min<std::size_t>(name.size(), 256));
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return std::string(name);
}

void mark_open(Stream& stream) {
  stream.disk_file = platform::handle_type(stream.handle) == platform::HandleType::disk;
  stream.truncate_pending = stream.disk_file;
  stream.image.start();
  stream.open = true;
}

// Bytes of console input. A disk file is read in blocks, the surplus given back
// at close; anything else (a pipe, a terminal) is read one byte at a time, so
// that nothing past the last line used is taken from it.
class StreamBytes final : public ByteSource {
 public:
  explicit StreamBytes(Stream& stream)
      : stream_(stream), seekable_(platform::is_seekable(stream.handle)) {}

  Chunk read(char* buffer, std::size_t capacity) override {
    const std::size_t wanted = seekable_ ? capacity : std::min<std::size_t>(capacity, 1);
    const platform::ReadResult result = platform::read_bytes(stream_.handle, buffer, wanted);
    switch (result.outcome) {
      case platform::ReadResult::Outcome::data:
        return {Status::data, result.count};
      case platform::ReadResult::Outcome::end_of_data:
        return {Status::end_of_data, 0};
      case platform::ReadResult::Outcome::aborted:
        stream_.os_error = result.error;
        return {Status::aborted, 0};
      case platform::ReadResult::Outcome::failed:
        break;
    }
    stream_.os_error = result.error;
    return {Status::failed, 0};
  }

 private:
  Stream& stream_;
  bool seekable_;
};

void give_back_unconsumed_input(Stream& stream) {
  const std::size_t unconsumed = stream.input->unconsumed();
  if (unconsumed == 0 || !platform::is_standard_handle(stream.handle)) return;
  stream.input->drop_unconsumed();
  const std::uint32_t moved =
      platform::move_position(stream.handle, -static_cast<std::int64_t>(unconsumed));
  if (moved != 0) {
    stream.os_error = moved;
    fail_stream(stream, error::close_failed);
  }
}

}  // namespace

Stream& open_file_stream(std::int32_t unit, std::string_view name, std::string_view status,
                         std::string_view form) {
  Stream& stream = slot_for(unit);
  std::lock_guard hold(stream.in_use);
  stream.unit = unit;
  const std::string trimmed = trimmed_name(name);
  std::string resolved = platform::absolute_path(trimmed);
  stream.name = resolved.empty() ? trimmed : resolved;
  stream.read_only = false;
  stream.os_error.reset();

  (void)form;  // only formatted streams exist in this program
  const platform::Disposition disposition = same_keyword(status, "old")
                                                ? platform::Disposition::open_existing
                                                : platform::Disposition::open_or_create;
  // A NUL still inside the name would silently cut it short at the OS.
  if (trimmed.find('\0') != std::string::npos) fail_stream(stream, error::bad_file_name);

  platform::OpenResult opened =
      platform::open_file(stream.name, platform::Access::read_write, disposition);
  if (opened.handle == platform::kNoHandle &&
      platform::classify_error(opened.error) == platform::ErrorKind::access_denied) {
    stream.read_only = true;
    opened = platform::open_file(stream.name, platform::Access::read_only, disposition);
  }
  if (opened.handle == platform::kNoHandle) {
    if (reports_os_error(opened.error)) stream.os_error = opened.error;
    fail_stream(stream, open_failure_number(opened.error));
  }
  stream.handle = opened.handle;
  stream.owns_handle = true;
  mark_open(stream);
  return stream;
}

Stream& attach_console_stream(std::int32_t unit) {
  Stream& stream = slot_for(unit);
  if (stream.open) return stream;
  const bool output = unit == kConsoleOutputUnit;
  if (const auto replacement = platform::environment_variable(output ? "FOR_PRINT" : "FOR_READ")) {
    return open_file_stream(unit, *replacement, output ? "unknown" : "old", "formatted");
  }
  std::lock_guard hold(stream.in_use);
  stream.unit = unit;
  stream.name = output ? "CONOUT$" : "CONIN$";
  stream.handle = platform::standard_handle(output ? platform::StandardStream::output
                                                   : platform::StandardStream::input);
  stream.owns_handle = false;
  mark_open(stream);
  return stream;
}

void write_to_stream(Stream& stream, std::string_view bytes) {
  std::unique_lock hold(stream.in_use);
  if (stream.read_only) {
    hold.unlock();
    fail_stream(stream, error::write_to_read_only);
  }
  const platform::WriteResult result =
      platform::write_bytes(stream.handle, bytes.data(), bytes.size());
  if (result.error != 0) {
    stream.os_error = result.error;
    hold.unlock();
    fail_stream(stream, error::write_failed);
  }
  if (stream.truncate_pending) {
    stream.truncate_pending = false;
    if (const std::uint32_t cut = platform::truncate_at_position(stream.handle); cut != 0) {
      stream.os_error = cut;
      hold.unlock();
      fail_stream(stream, error::write_failed);
    }
  }
}

void close_stream(std::int32_t unit) {
  Stream& stream = slot_for(unit);
  std::unique_lock hold(stream.in_use);
  if (!stream.open || stream.unit != unit) return;
  stream.open = false;
  if (stream.input) {
    give_back_unconsumed_input(stream);
    stream.input.reset();
    stream.input_bytes.reset();
  }
  if (stream.owns_handle) {
    if (const std::uint32_t closed = platform::close_handle(stream.handle); closed != 0) {
      stream.os_error = closed;
      hold.unlock();
      fail_stream(stream, error::close_failed);
    }
  }
  stream.handle = platform::kNoHandle;
}

LineSource& console_input_lines() {
  Stream& stream = attach_console_stream(kConsoleInputUnit);
  if (!stream.input) {
    stream.input_bytes = std::make_unique<StreamBytes>(stream);
    stream.input = std::make_unique<InputLines>(*stream.input_bytes);
  }
  return *stream.input;
}

void close_all_streams() {
  for (const std::int32_t unit : {kResultFileUnit, kConsoleOutputUnit, kConsoleInputUnit}) {
    close_stream(unit);
  }
}

}  // namespace records
