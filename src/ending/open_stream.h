// A stream as its closing sees it, and the closing step: the facts that
// closing a stream takes, as plain data. Each stream of the stream layer
// holds one as the only record of those facts and keeps it current (at every
// open, attach and close, and after every value read from console input);
// the ending walks them in the order the stream layer handed it and closes
// with platform calls alone, so that it never calls back into the layer that
// owns the streams.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/handle.h"

namespace ending {

// Whether the run is in the middle of using a stream.
//
// Set and cleared by the run alone. The handlers that end the process from
// outside the run's ordinary course (a console event, a processor exception)
// interrupt the run and never return to it: they see the mark as the run left
// it, only read it, and leave a stream in use to the OS. A plain flag is
// enough for that, with the compiler kept from moving the stream's own
// accesses across it.
class InUseMark {
 public:
  void set() {
    in_use_ = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  void clear() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    in_use_ = 0;
  }
  bool is_set() const { return in_use_ != 0; }

 private:
  volatile std::sig_atomic_t in_use_ = 0;
};

// What closing a stream takes.
struct StreamFacts {
  std::int32_t unit = 0;
  std::string_view name;  // the name the stream layer stores, for the report
  platform::Handle handle = platform::kNoHandle;
  bool owns_handle = false;  // opened by the stream, so closed by it
  bool open = false;
  // Console input from a seekable standard input, which the run reads without
  // moving the position it shares with whoever reads next: where that
  // position is to stand, right after the last line of the last value used,
  // or kPositionUnchanged when it is not to move.
  static constexpr std::int64_t kPositionUnchanged = -1;
  std::int64_t input_position = kPositionUnchanged;
  bool gives_back_input = false;
};

struct OpenStream {
  StreamFacts facts;  // replaced as a whole at every open
  InUseMark in_use;   // stays as the run set it across an open
};

// What the closing does with the position of a shared answers file.
enum class InputPosition {
  // Set after the last line used: the run ended by itself or by a failure.
  set_after_last_line,
  // Left where the run found it: a console event stopped the run, which then
  // ends as a kill would leave it (the position moves only once the dialogue
  // is finished, and the run gives it its place itself then).
  left,
};

// The OS side of closing one stream, for the run's own close and the
// ending's alike: sets the position of a shared answers file as `input` says,
// then closes an owned handle. The stream counts as closed whatever happens.
// Returns the OS code of the first step that failed, or 0. Allocates and
// releases nothing.
std::uint32_t close_stream_object(StreamFacts& facts,
                                  InputPosition input = InputPosition::set_after_last_line);

// The streams the ending closes, in the order it closes them. Handed over
// once, by the stream layer before the program's own code runs, so that a
// handler never sees it change; the list and its streams outlive every
// thread.
void close_at_end(std::span<OpenStream* const> in_closing_order);

// The ending's closing: closes every open stream in that order, skipping
// any the run marked as in use (a handler interrupted the run inside it; it
// is left to the OS). A close failure stops the closing: the stream that
// failed is returned, for its report (error 28, its unit and name, no OS
// code); the streams after it stay open for the OS to release. Returns
// nullptr when every close succeeded.
const StreamFacts* close_open_streams(InputPosition input);

}  // namespace ending
