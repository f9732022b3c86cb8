#include "records/stream_opening.h"

#include <algorithm>
#include <array>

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

Stream& slot_for(StreamNumber number) {
  return streams[number];
}

void report_failure(StreamUse& use, Stream& stream, std::uint16_t error_number) {
  use.end();
  stream.fail(error_number);
}

platform::HandleType open_with_fallback(StreamUse& use, Stream& stream, const Opener& opener) {
  platform::OpenResult opened = opener(platform::Access::read_write);
  if (opened.handle == platform::kNoHandle &&
      platform::classify_error(opened.error) == platform::ErrorKind::access_denied) {
    stream.mark_read_only();
    opened = opener(platform::Access::read_only);
  }
  if (opened.handle == platform::kNoHandle) {
    stream.note_os_error(opened.error);
    report_failure(use, stream, open_failure_number(opened.error));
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
