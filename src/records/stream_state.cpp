#include "records/stream_state.h"

#include <algorithm>

#include "diagnostics/catalogue.h"
#include "diagnostics/status.h"
#include "ending/stream_failure.h"
#include "platform/console.h"
#include "platform/files.h"

namespace records {

namespace {

namespace error = diagnostics::error;

// Every record of this program fits in this many characters; a longer one
// would make its image grow.
constexpr std::size_t kRecordImageLength = 256;

// Bytes of console input. Where the surplus can be put back at close (a
// seekable standard input) or nobody else reads the handle (a file opened for
// the stream), it is read in blocks; anything else (a pipe, a terminal) is read
// one byte at a time, so that nothing past the last line used is taken.
class StreamBytes final : public text::ByteSource {
 public:
  explicit StreamBytes(Stream& stream)
      : stream_(stream),
        read_ahead_((stream.disk_file() && stream.owns_handle()) || stream.gives_back_input()) {}

  Chunk read(char* buffer, std::size_t capacity) override {
    const std::size_t wanted = read_ahead_ ? capacity : std::min<std::size_t>(capacity, 1);
    const platform::ReadResult result = platform::read_bytes(stream_.handle(), buffer, wanted);
    switch (result.outcome) {
      case platform::ReadResult::Outcome::data:
        return {Status::data, result.count};
      case platform::ReadResult::Outcome::end_of_data:
        return {Status::end_of_data, 0};
      case platform::ReadResult::Outcome::aborted:
        stream_.note_read_abandoned();
        break;
      case platform::ReadResult::Outcome::failed:
        break;
    }
    stream_.note_os_error(result.error);
    return {Status::failed, 0};
  }

 private:
  Stream& stream_;
  bool read_ahead_;
};

}  // namespace

void Stream::reset(std::string name) {
  opening_ = Opening{};
  opening_.name = std::move(name);
  closing_.facts = ending::StreamFacts{};
  closing_.facts.unit = unit();
  closing_.facts.name = opening_.name;
}

void Stream::take_handle(platform::Handle handle, bool owned) {
  closing_.facts.handle = handle;
  closing_.facts.owns_handle = owned;
}

void Stream::mark_open(platform::HandleType type) {
  if (type == platform::HandleType::unknown) type = platform::handle_type(handle());
  opening_.disk_file = type == platform::HandleType::disk;
  opening_.terminal = type == platform::HandleType::character;
  // The cut after the first record makes the file hold this run's bytes
  // alone. A standard handle opened for appending (a log shared by several
  // runs) is not ours to cut: another writer may have appended meanwhile.
  // Console input is never written, so it is not asked.
  opening_.truncate_pending = opening_.disk_file && number_ != StreamNumber::console_input &&
                              (owns_handle() || !platform::appends_at_end(handle()));
  opening_.image.reserve(kRecordImageLength);
  opening_.image.start();
  // Only a seekable standard input can take back what was read ahead of the
  // last value used; a file opened for the stream is closed with its surplus.
  closing_.facts.gives_back_input =
      number_ == StreamNumber::console_input && opening_.disk_file &&
      handle() == platform::standard_handle(platform::StandardStream::input);
  closing_.facts.open = true;
}

text::LineSource& Stream::input_lines() {
  if (!opening_.input) {
    opening_.input_bytes = std::make_unique<StreamBytes>(*this);
    opening_.input = std::make_unique<text::InputLines>(*opening_.input_bytes);
  }
  return *opening_.input;
}

std::uint32_t Stream::give_back_read_ahead() {
  if (!gives_back_input() || !opening_.input) return 0;
  const std::size_t read_ahead = opening_.input->unconsumed();
  if (read_ahead == 0) return 0;
  const std::uint32_t failure =
      platform::move_position(handle(), -static_cast<std::int64_t>(read_ahead));
  // Given back, or failed and reported by the caller: either way the closing
  // has nothing left to try.
  closing_.facts.unconsumed_input = 0;
  if (failure == 0) opening_.input->drop_unconsumed();
  return failure;
}

std::uint32_t Stream::close() {
  if (!is_open()) return 0;
  const std::uint32_t failure = ending::close_stream_object(closing_.facts);
  opening_.input.reset();
  opening_.input_bytes.reset();
  opening_.image = text::RecordImage{};
  if (failure == 0) {
    closing_.facts.name = {};
    opening_.name = std::string();
  }
  return failure;
}

void Stream::fail(std::uint16_t error_number) {
  std::optional<std::uint32_t> os_error = take_os_error();
  if (os_error && !diagnostics::shows_os_error_line(error_number)) os_error.reset();
  const bool console_read =
      number_ == StreamNumber::console_input &&
      (error_number == error::end_of_file || error_number == error::read_failed);
  const bool may_follow_console_event = console_read && (terminal() || read_abandoned());
  // The name is not copied (a failure may be the lack of memory).
  ending::report_stream_failure({error_number, unit(), name(), os_error, may_follow_console_event});
}

}  // namespace records
