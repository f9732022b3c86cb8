/*
 * Adapts a Stream to a RecordSink, so that every record lay_out produces, including those from
 * record breaks inside a layout, reaches the stream through write_to_stream, using the stream's
 * own record image.
 */
#include "records/record_writer.h"

#include <span>

#include "records/stream_state.h"

namespace records {

namespace {

class StreamSink final : public text::RecordSink {
 public:
  explicit StreamSink(Stream& stream) : stream_(stream) {}
  void emit(std::string_view bytes) override { write_to_stream(stream_, bytes); }

 private:
  Stream& stream_;
};

}  // namespace

void write_with_layout(Stream& stream, text::Layout layout,
                       std::initializer_list<text::Item> items) {
  StreamSink sink(stream);
  text::lay_out(stream.image(), layout, std::span<const text::Item>(items.begin(), items.size()),
                sink);
}

}  // namespace records
