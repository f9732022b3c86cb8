#include "records/record_writer.h"

#include <algorithm>

namespace records {

namespace {

class StreamSink final : public RecordSink {
 public:
  explicit StreamSink(Stream& stream) : stream_(stream) {}
  void emit(std::string_view bytes) override { write_to_stream(stream_, bytes); }

 private:
  Stream& stream_;
};

// The record of a write into a text: the target itself.
class TargetSink final : public RecordSink {
 public:
  explicit TargetSink(std::span<char> target) : target_(target) {}
  void emit(std::string_view bytes) override {
    if (bytes.size() > target_.size()) {
      overflowed_ = true;
      return;
    }
    std::copy(bytes.begin(), bytes.end(), target_.begin());
  }
  bool overflowed() const { return overflowed_; }

 private:
  std::span<char> target_;
  bool overflowed_ = false;
};

}  // namespace

void write_with_layout(Stream& stream, Layout layout, std::initializer_list<Item> items) {
  StreamSink sink(stream);
  lay_out(stream.image, layout, std::span<const Item>(items.begin(), items.size()), sink);
}

void write_free_form_fields(Stream& stream, std::span<const std::int32_t> values) {
  StreamSink sink(stream);
  lay_out_free_form(stream.image, values, sink);
}

bool write_into_text(std::span<char> target, Layout layout, Item item) {
  std::fill(target.begin(), target.end(), ' ');
  RecordImage image;
  TargetSink sink(target);
  // The text is the record: it gets no terminator.
  lay_out(image, layout, std::span<const Item>(&item, 1), sink, RecordEnd::held);
  return !sink.overflowed();
}

}  // namespace records
