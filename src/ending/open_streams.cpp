#include "ending/open_streams.h"

#include <array>

#include "platform/files.h"

namespace ending {

namespace {

std::array<OpenStream, kOpenStreamCount> open_streams;

}  // namespace

OpenStream& open_stream(std::size_t slot) {
  return open_streams[slot];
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
  for (OpenStream& stream : open_streams) {
    if (stream.in_use.is_set()) continue;
    if (close_stream_object(stream.facts) != 0) return &stream.facts;
  }
  return nullptr;
}

}  // namespace ending
