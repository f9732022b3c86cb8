#include "records/stream_opening.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "diagnostics/status.h"
#include "ending/open_stream.h"
#include "platform/errors.h"

namespace records::stream_opening {

namespace {

namespace error = diagnostics::error;

// The program's streams, each holding what the ending closes it from. The
// table outlives every thread: it is made before the program's own code runs
// and hands the ending, then and once, the streams in the order it closes
// them, the order of the table.
class StreamTable {
 public:
  StreamTable() {
    for (std::size_t slot = 0; slot < streams_.size(); ++slot) {
      closing_order_[slot] = &streams_[slot].closing();
    }
    ending::close_at_end(closing_order_);
  }
  StreamTable(const StreamTable&) = delete;
  StreamTable& operator=(const StreamTable&) = delete;

  Stream& operator[](StreamNumber number) {
    for (Stream& stream : streams_) {
      if (stream.number() == number) return stream;
    }
    // Every number has its stream: the last one is console input.
    return streams_.back();
  }

 private:
  static constexpr std::size_t kStreamCount = 3;
  std::array<Stream, kStreamCount> streams_{
      Stream(StreamNumber::result_file),
      Stream(StreamNumber::console_output),
      Stream(StreamNumber::console_input),
  };
  std::array<ending::OpenStream*, kStreamCount> closing_order_{};
};

StreamTable streams;

// What an open that failed for each kind of cause reports: its number, and
// whether the stream keeps the OS's code for the diagnostic's OS line (only
// the causes without a number of their own: the code is all that names
// them). A kind not listed reports as the last row.
struct OpenFailure {
  platform::ErrorKind kind;
  std::uint16_t error_number;
  bool keeps_os_code;
};
constexpr OpenFailure kOpenFailures[] = {
    {platform::ErrorKind::not_found, error::file_not_found, false},
    {platform::ErrorKind::access_denied, error::permission_denied, false},
    {platform::ErrorKind::no_device, error::no_such_device, false},
    {platform::ErrorKind::bad_name, error::bad_file_name, false},
    {platform::ErrorKind::too_many_files, error::open_failed, false},
    {platform::ErrorKind::sharing, error::open_failed, true},
    {platform::ErrorKind::other, error::open_failed, true},
};

const OpenFailure& open_failure(std::uint32_t os_code) {
  const platform::ErrorKind kind = platform::classify_error(os_code);
  for (const OpenFailure& failure : kOpenFailures) {
    if (failure.kind == kind) return failure;
  }
  return kOpenFailures[std::size(kOpenFailures) - 1];
}

}  // namespace

Stream& slot_for(StreamNumber number) {
  return streams[number];
}

void report_failure(StreamUse& use, Stream& stream, std::uint16_t error_number) {
  use.end();
  stream.fail(error_number);
}

platform::HandleType open_with_fallback(StreamUse& use, Stream& stream, const Opener& opener) {
  platform::OpenResult opened = opener(platform::Access::read_write);
  const OpenFailure* failure =
      opened.handle == platform::kNoHandle ? &open_failure(opened.error) : nullptr;
  if (failure != nullptr && failure->kind == platform::ErrorKind::access_denied) {
    stream.mark_read_only();
    opened = opener(platform::Access::read_only);
    failure = opened.handle == platform::kNoHandle ? &open_failure(opened.error) : nullptr;
  }
  if (failure != nullptr) {
    if (failure->keeps_os_code) stream.note_os_error(opened.error);
    report_failure(use, stream, failure->error_number);
  }
  stream.take_handle(opened.handle, true);
  return opened.type;
}

std::string trimmed_name(std::string_view name, std::size_t longest) {
  name = name.substr(0, std::min(name.size(), longest));
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return std::string(name);
}

}  // namespace records::stream_opening
