// The record writer: the only way the program produces text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "records/streams.h"
#include "text/layout.h"
#include "text/record_image.h"

namespace records {

// One fixed-layout write of the items on the stream.
void write_with_layout(Stream& stream, text::Layout layout,
                       std::initializer_list<text::Item> items);

// The two free-form writes of the table, made for every row: each goes
// straight to the stream in one write, without a call between the run and
// the stream.
// A write of no item: a record of one blank.
inline void write_blank_record(Stream& stream) {
  write_to_stream(stream, text::kBlankFreeFormRecord);
}
// A write of two integers: a record of their two fields.
inline void write_two_integers(Stream& stream, std::int32_t first, std::int32_t second) {
  char record[text::kTwoFieldRecordLength];
  text::render_two_field_record(first, second, record);
  write_to_stream(stream, std::string_view(record, sizeof record));
}

}  // namespace records
