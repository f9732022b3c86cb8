// The record writer: the only way the program produces text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "records/layout.h"
#include "records/streams.h"

namespace records {

// One fixed-layout write of the items on the stream.
void write_with_layout(Stream& stream, Layout layout, std::initializer_list<Item> items);

// One free-form write: no item gives a record of one blank.
void write_free_form(Stream& stream, std::initializer_list<std::int32_t> values);

// A fixed-layout write whose record is `target` itself (blank-filled first).
// False when a field would pass the end of the target (the record overflow
// that the caller reports); the target is then left blank.
[[nodiscard]] bool write_into_text(std::span<char> target, Layout layout, Item item);

}  // namespace records
