// Laying records out: the pure half of the record writer. Builds each record
// in a record image and hands it, terminator included, to a sink in one call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "text/layout.h"

namespace text {

// Columns of one free-form integer field.
inline constexpr int kFreeFormIntegerWidth = 12;

// Receives each finished record: its characters and, unless held, CR LF.
class RecordSink {
 public:
  virtual void emit(std::string_view bytes) = 0;

 protected:
  ~RecordSink() = default;
};

// The record being built. Owned by a stream and reused for every record; it
// grows only when a record outgrows it.
class RecordImage {
 public:
  // Obtains space for records of up to `length` characters at once, so that
  // building them needs no memory later (throws std::bad_alloc).
  void reserve(std::size_t length) { bytes_.reserve(length + 2); }

  void start();                             // all blanks, column 1, length 0
  void put(std::string_view characters);    // at the write column, then past them
  void move_column_to(std::size_t column);  // 1-based
  void move_column_by(std::size_t columns) { column_ += columns; }
  void hold() { held_ = true; }
  std::size_t column() const { return column_; }
  std::size_t length() const { return length_; }
  // Emits the record and starts the next one.
  void emit_to(RecordSink& sink);

 private:
  std::string bytes_;  // columns 1..length, space for CR LF after them
  std::size_t column_ = 1;
  std::size_t length_ = 0;
  bool held_ = false;
};

// The characters of an integer field: exactly `width` of them, the sign and at
// least `min_digits` digits right-aligned, or all asterisks when they do not
// fit. Writes into `out[0..width)`. Used by the integer field of a layout,
// which none of the program's layouts has: the program's integers are its
// table rows, rendered by render_two_field_record.
void render_integer(std::int64_t value, int width, int min_digits, char* out);

// One fixed-layout write: every record it makes goes to the sink.
void lay_out(RecordImage& image, Layout layout, std::span<const Item> items, RecordSink& sink);

// The two free-form records the program writes, as a free-form write of
// integers makes them (the unit tests hold that write, and check these
// against it) but without its machinery: they are written once per table
// row.
// No item: one blank and CR LF.
inline constexpr std::string_view kBlankFreeFormRecord = " \r\n";
// Two items: two integer fields side by side and CR LF, in one buffer.
inline constexpr std::size_t kTwoFieldRecordLength = 2 * kFreeFormIntegerWidth + 2;
void render_two_field_record(std::int32_t first, std::int32_t second,
                             char (&record)[kTwoFieldRecordLength]);

}  // namespace text
