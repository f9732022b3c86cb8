#include "records/stream_state.h"

#include <algorithm>
#include <utility>

#include "diagnostics/catalogue.h"
#include "diagnostics/status.h"
#include "ending/stream_failure.h"
#include "platform/console.h"
#include "platform/files.h"

namespace records {

// Bytes of console input. A seekable standard input is shared with whoever
// reads it next (the next run of a loop over one answers file): it is read in
// blocks at its shared position without moving it, so that a run ended at any
// instant, even by a kill, leaves it where the run found it, until the run
// sets it once after its answers. A file opened for the stream, which nobody
// else reads, is read in blocks too; anything else (a pipe, a terminal) is
// read one byte at a time, so that nothing past the last line used is taken.
class StreamBytes final : public text::ByteSource {
 public:
  explicit StreamBytes(Stream& stream)
      : stream_(stream),
        positioned_(stream.gives_back_input()),
        read_ahead_((stream.disk_file() && stream.owns_handle()) || positioned_) {}

  Chunk read(char* buffer, std::size_t capacity) override {
    const std::size_t wanted = read_ahead_ ? capacity : std::min<std::size_t>(capacity, 1);
    if (positioned_ && read_to_ < 0) {
      // The answers start where the shared position stands.
      const platform::PositionResult start = platform::file_position(stream_.handle());
      if (start.error != 0) {
        stream_.note_os_error(start.error);
        return {Status::failed, 0};
      }
      read_to_ = start.position;
    }
    const platform::ReadResult result =
        positioned_ ? platform::read_bytes_at(stream_.handle(), read_to_, buffer, wanted)
                    : platform::read_bytes(stream_.handle(), buffer, wanted);
    if (positioned_ && result.outcome == platform::ReadResult::Outcome::data) {
      read_to_ += static_cast<std::int64_t>(result.count);
    }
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

  // A shared, seekable input: the offset right after the last byte read, or
  // negative before the first read.
  std::int64_t read_to() const { return read_to_; }

 private:
  Stream& stream_;
  bool positioned_;
  bool read_ahead_;
  std::int64_t read_to_ = -1;
};

namespace {

namespace error = diagnostics::error;

// Every record of this program fits in this many characters; a longer one
// would make its image grow.
constexpr std::size_t kRecordImageLength = 256;

}  // namespace

Stream::Stream(StreamNumber number) : number_(number) {}

Stream::~Stream() = default;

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

void Stream::note_input_position() {
  closing_.facts.input_position = ending::StreamFacts::kPositionUnchanged;
  if (!gives_back_input() || !opening_.input || opening_.input_bytes->read_to() < 0) return;
  closing_.facts.input_position =
      opening_.input_bytes->read_to() - static_cast<std::int64_t>(opening_.input->unconsumed());
}

std::uint32_t Stream::give_back_read_ahead() {
  note_input_position();
  const std::int64_t position =
      std::exchange(closing_.facts.input_position, ending::StreamFacts::kPositionUnchanged);
  // Set, or failed and reported by the caller: either way the closing has
  // nothing left to try.
  if (position == ending::StreamFacts::kPositionUnchanged) return 0;
  return platform::set_position(handle(), position);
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
