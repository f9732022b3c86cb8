#include "ending/open_stream.h"

#include "platform/files.h"

namespace ending {

namespace {

constinit std::span<OpenStream* const> closing_order;

}  // namespace

void close_at_end(std::span<OpenStream* const> in_closing_order) {
  closing_order = in_closing_order;
}

std::uint32_t close_stream_object(StreamFacts& facts, InputPosition input) {
  if (!facts.open) return 0;
  facts.open = false;
  std::uint32_t failure = 0;
  // Only a seekable input has a position to set; a pipe or a terminal was read
  // byte by byte and stands where the reading stopped.
  if (facts.gives_back_input && facts.input_position != StreamFacts::kPositionUnchanged &&
      input == InputPosition::set_after_last_line) {
    failure = platform::set_position(facts.handle, facts.input_position);
  }
  facts.input_position = StreamFacts::kPositionUnchanged;
  if (facts.owns_handle) {
    const std::uint32_t closed = platform::close_handle(facts.handle);
    if (failure == 0) failure = closed;
  }
  facts.handle = platform::kNoHandle;
  facts.owns_handle = false;
  return failure;
}

const StreamFacts* close_open_streams(InputPosition input) {
  for (OpenStream* const stream : closing_order) {
    if (stream->in_use.is_set()) continue;
    if (close_stream_object(stream->facts, input) != 0) return &stream->facts;
  }
  return nullptr;
}

}  // namespace ending
