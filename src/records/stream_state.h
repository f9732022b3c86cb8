// One stream of the program, as the stream layer keeps it. Not for use
// outside src/records/: the run reaches a stream only through streams.h.
//
// What the ending needs to close the stream (its unit, name, handle, whether
// it is open and in use, the console input to give back) is the stream's
// ending::OpenStream, the one record of those facts: the stream keeps it
// current itself, and the ending closes the stream from it without calling up
// into this layer.
//
// A lack of memory anywhere in the stream layer throws std::bad_alloc, and
// the public operations (open, attach, read) turn it into error 41: the
// strings, the record image and the input lines allocate through the
// standard library, which can only throw, so one style covers them all.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ending/open_stream.h"
#include "platform/files.h"
#include "records/stream_number.h"
#include "text/input_lines.h"
#include "text/record_image.h"

namespace records {

// Console input's bytes, as the stream reads them (stream_state.cpp).
class StreamBytes;

class Stream {
 public:
  explicit Stream(StreamNumber number);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  StreamNumber number() const { return number_; }
  std::int32_t unit() const { return static_cast<std::int32_t>(number_); }
  // The resolved name, shown by diagnostics.
  const std::string& name() const { return opening_.name; }
  // Set while the run writes, reads, opens or closes the stream; the closing
  // of a handler that interrupted the run skips it then.
  ending::InUseMark& in_use() { return closing_.in_use; }
  // What the ending closes the stream from, for the path every record takes
  // and for the list of streams the ending closes.
  ending::OpenStream& closing() { return closing_; }

  // Starts a fresh open under `name`: no handle, no flags, no OS code, nothing
  // left of an earlier open. The in-use mark stays as the run set it.
  void reset(std::string name);
  // The handle the stream moves its bytes through: `owned` when the stream
  // opened it, and so closes it; a standard handle is only taken.
  void take_handle(platform::Handle handle, bool owned);
  // The object let the stream read only; a write is refused with error 47.
  void mark_read_only() { opening_.read_only = true; }
  // Last step of every open and attach: the disk-file and truncate-pending
  // flags from the handle's type (asked for when `type` is unknown; no cut is
  // pending for a standard handle opened for appending), the record image with
  // its space (a lack of memory throws std::bad_alloc), and the stream is open.
  void mark_open(platform::HandleType type);

  bool is_open() const { return closing_.facts.open; }
  platform::Handle handle() const { return closing_.facts.handle; }
  bool owns_handle() const { return closing_.facts.owns_handle; }
  bool read_only() const { return opening_.read_only; }
  bool disk_file() const { return opening_.disk_file; }
  // A character device: a terminal, or the null device.
  bool terminal() const { return opening_.terminal; }
  bool truncate_pending() const { return opening_.truncate_pending; }
  // Console input from a seekable standard input, shared with whoever reads
  // it next: read without moving the shared position, which moves once the
  // answers are in (or at an orderly end) to right after the last value used.
  bool gives_back_input() const { return closing_.facts.gives_back_input; }
  void truncate_done() { opening_.truncate_pending = false; }

  // The OS code of the failure about to be reported; fail_stream takes it.
  void note_os_error(std::uint32_t os_code) { opening_.os_error = os_code; }
  std::optional<std::uint32_t> take_os_error() { return std::exchange(opening_.os_error, {}); }
  // The one way a stream failure ends the run (streams.h, fail_stream).
  [[noreturn]] void fail(std::uint16_t error_number);

  // The OS abandoned a read of the stream (what a console event does to a
  // pending read). The read fails as any other; this tells its report to give
  // the console event's handler a chance first.
  void note_read_abandoned() { opening_.read_abandoned = true; }
  bool read_abandoned() const { return opening_.read_abandoned; }

  text::RecordImage& image() { return opening_.image; }

  // Console input: its lines, read from the stream (made at the first call; a
  // lack of memory throws std::bad_alloc).
  text::LineSource& input_lines();
  // After every value read from console input, with the stream still in use:
  // where the shared position of a seekable standard input is to stand, right
  // after the last line the value used, for the closing to set.
  void note_input_position();
  // Console input from a seekable standard input: sets the shared file
  // position right after the last line used, in one move. Returns 0 or the
  // OS code of the failed move, which the caller reports (the closing then
  // has nothing left to set).
  std::uint32_t give_back_read_ahead();

  // Closes the stream if it is open: gives unused console input back to a
  // seekable standard input, closes an owned handle and releases the stream's
  // memory. Returns the OS code of the first step that failed, or 0; the name
  // is kept for the report of a failure and forgotten otherwise.
  std::uint32_t close();

 private:
  // What one open of the stream sets up; replaced as a whole at every open.
  struct Opening {
    std::string name;
    bool read_only = false;
    bool disk_file = false;
    bool terminal = false;
    bool truncate_pending = false;
    bool read_abandoned = false;
    std::optional<std::uint32_t> os_error;  // code of the failure being reported
    text::RecordImage image;
    std::unique_ptr<StreamBytes> input_bytes;  // console input only
    std::unique_ptr<text::InputLines> input;   // console input only
  };

  StreamNumber number_;
  ending::OpenStream closing_;
  Opening opening_;
};

// Marks a stream in use for a scope. end() ends the use early: a failure is
// reported with no stream in use, so that the ending closes it.
class StreamUse {
 public:
  explicit StreamUse(Stream& stream) : mark_(&stream.in_use()) { mark_->set(); }
  ~StreamUse() { end(); }
  StreamUse(const StreamUse&) = delete;
  StreamUse& operator=(const StreamUse&) = delete;

  void end() {
    if (mark_ == nullptr) return;
    mark_->clear();
    mark_ = nullptr;
  }

 private:
  ending::InUseMark* mark_;
};

}  // namespace records
