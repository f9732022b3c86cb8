#include "ending/open_stream.h"

#include "platform/files.h"

namespace ending {

namespace {

constinit std::span<OpenStream* const> closing_order;

}  // namespace

void close_at_end(std::span<OpenStream* const> in_closing_order) {
  closing_order = in_closing_order;
}

std::uint32_t close_stream_object(StreamFacts& facts) {
  if (!facts.open) return 0;
  facts.open = false;
  std::uint32_t failure = 0;
  // Only a seekable input was read ahead; on a pipe or a terminal the bytes
  // held are the start of a line that a failed read cut short, and they cannot
  // be put back: moving that position is not attempted.
  if (facts.unconsumed_input != 0 && facts.gives_back_input) {
    failure =
        platform::move_position(facts.handle, -static_cast<std::int64_t>(facts.unconsumed_input));
  }
  facts.unconsumed_input = 0;
  if (facts.owns_handle) {
    const std::uint32_t closed = platform::close_handle(facts.handle);
    if (failure == 0) failure = closed;
  }
  facts.handle = platform::kNoHandle;
  facts.owns_handle = false;
  return failure;
}

const StreamFacts* close_open_streams() {
  for (OpenStream* const stream : closing_order) {
    if (stream->in_use.is_set()) continue;
    if (close_stream_object(stream->facts) != 0) return &stream->facts;
  }
  return nullptr;
}

}  // namespace ending
