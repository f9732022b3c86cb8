// The record writer: the only way the program produces text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "records/streams.h"
#include "text/layout.h"
#include "text/record_image.h"

namespace records {

// One fixed-layout write of the items on the stream.
void write_with_layout(Stream& stream, text::Layout layout,
                       std::initializer_list<text::Item> items);

// A free-form write of any other number of items.
void write_free_form_fields(Stream& stream, std::span<const std::int32_t> values);

// One free-form write: no item gives a record of one blank. The table's two
// records (no item, two items) go straight to the stream, one write each,
// without a call between the run and the stream: they are written per row.
inline void write_free_form(Stream& stream, std::initializer_list<std::int32_t> values) {
  if (values.size() == 0) {
    write_to_stream(stream, text::kBlankFreeFormRecord);
    return;
  }
  if (values.size() == 2) {
    char record[text::kTwoFieldRecordLength];
    text::render_two_field_record(values.begin()[0], values.begin()[1], record);
    write_to_stream(stream, std::string_view(record, sizeof record));
    return;
  }
  write_free_form_fields(stream, std::span<const std::int32_t>(values.begin(), values.size()));
}

}  // namespace records
