// A table row's integers and records: the per-record work of
// the record writer, without any stream.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "text/record_image.h"

namespace {

// The two integer fields of a table row, rendered as the run renders them.
void BM_RenderTwoFieldRecord(benchmark::State& state) {
  char record[text::kTwoFieldRecordLength];
  std::int32_t value = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    text::render_two_field_record(value, value, record);
    benchmark::DoNotOptimize(record);
    value ^= 1;  // keep the value from being folded into the loop
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderTwoFieldRecord)->Arg(7)->Arg(123456)->Arg(1000000)->Arg(-2147483647);

class CountingSink final : public text::RecordSink {
 public:
  void emit(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    bytes_ += bytes.size();
  }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

// One table row as the run writes it: a record of one blank, then the order
// number and problem number in a free-form record.
void BM_TableRowRecords(benchmark::State& state) {
  CountingSink sink;
  std::int32_t order = 1;
  for (auto _ : state) {
    sink.emit(text::kBlankFreeFormRecord);
    char record[text::kTwoFieldRecordLength];
    text::render_two_field_record(order, 1000001 - order, record);
    sink.emit(std::string_view(record, sizeof record));
    if (++order > 1000000) order = 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes()));
}
BENCHMARK(BM_TableRowRecords);

}  // namespace
