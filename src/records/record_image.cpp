/*
 * Builds each output record in a reusable byte image addressed by 1-based columns, then hands it
 * to a RecordSink. Fields are written at the current column with put, skips and tabs move that
 * column, and emit_to adds CR LF unless the line is held, then resets the image. render_integer
 * right-aligns a number in a fixed width, and lay_out and lay_out_free_form drive the image from a
 * layout or from a list of integers.
 */
#include "records/record_image.h"

#include <algorithm>

namespace records {

void RecordImage::start() {
  column_ = 1;
  length_ = 0;
  held_ = false;
}

void RecordImage::put(std::string_view characters) {
  const std::size_t first = column_ - 1;
  const std::size_t end = first + characters.size();
  // bytes_ keeps its size across records, so bytes past length_ may be left over from an earlier
  // record; this is why the gap is blanked below.
  if (bytes_.size() < end) bytes_.resize(end, ' ');
  // Columns passed over by skips and tabs since the last field are blanks.
  if (first > length_) std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(length_),
                                 bytes_.begin() + static_cast<std::ptrdiff_t>(first), ' ');
  characters.copy(bytes_.data() + first, characters.size());
  column_ = end + 1;
  // length_ keeps the farthest column written, so a tab back over earlier columns overwrites them
  // without shortening the record.
  length_ = std::max(length_, end);
}

// A column below 1, such as a tab to 0, becomes column 1.
void RecordImage::move_column_to(std::size_t column) { column_ = std::max<std::size_t>(column, 1); }

void RecordImage::emit_to(RecordSink& sink) {
  // CR LF goes right after length_; the start() call below resets the column, the length and the
  // hold, so a hold affects one emission only.
  std::size_t size = length_;
  if (!held_) {
    if (bytes_.size() < size + 2) bytes_.resize(size + 2);
    bytes_[size++] = '\r';
    bytes_[size++] = '\n';
  }
  sink.emit(std::string_view(bytes_.data(), size));
  start();
}

void render_integer(std::int64_t value, int width, int min_digits, char* out) {
  char digits[24];
  int count = 0;
  // Work on the magnitude as unsigned so the most negative value is exact.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // Example: -42 with width 5 and min_digits 3 gives the digits "24", zero-padded to three digits
  // plus a sign, so 4 characters are needed and the result is " -042".
  const int digit_count = std::max(count, min_digits);
  const int needed = digit_count + (value < 0 ? 1 : 0);
  // A field too narrow for the sign and digits is filled with asterisks; for example, 1234 in
  // width 3 gives "***".
  if (needed > width) {
    std::fill(out, out + width, '*');
    return;
  }
  char* cursor = out + width;
  for (int i = 0; i < count; ++i) *--cursor = digits[i];
  for (int i = count; i < digit_count; ++i) *--cursor = '0';
  if (value < 0) *--cursor = '-';
  std::fill(out, cursor, ' ');
}

std::string render_integer(std::int64_t value, int width, int min_digits) {
  // A negative width gives an empty string.
  std::string field(static_cast<std::size_t>(std::max(width, 0)), ' ');
  render_integer(value, width, min_digits, field.data());
  return field;
}

void lay_out(RecordImage& image, Layout layout, std::span<const Item> items, RecordSink& sink,
             RecordEnd end) {
  image.start();
  // Items are taken in order, one per text or integer field element, so the span must hold at
  // least as many items as the layout has field elements.
  std::size_t next_item = 0;
  for (const LayoutElement& element : layout) {
    switch (element.kind) {
      case ElementKind::text_field:
        image.put(items[next_item++].text);
        break;
      case ElementKind::integer_field: {
        char field[64];
        // Widths above the 64-byte local buffer are cut to 64.
        const int width = std::min(element.count, static_cast<int>(sizeof field));
        render_integer(items[next_item++].value, width, 1, field);
        image.put(std::string_view(field, static_cast<std::size_t>(width)));
        break;
      }
      case ElementKind::skip:
        image.move_column_by(static_cast<std::size_t>(element.count));
        break;
      case ElementKind::tab:
        image.move_column_to(static_cast<std::size_t>(element.count));
        break;
      case ElementKind::record_break:
        image.emit_to(sink);
        break;
      case ElementKind::hold_line:
        image.hold();
        break;
    }
  }
  if (end == RecordEnd::held) image.hold();
  // Every call ends with one emission, even after a record_break as the last element, which then
  // yields an extra empty record.
  image.emit_to(sink);
}

void lay_out_free_form(RecordImage& image, std::span<const std::int32_t> values,
                       RecordSink& sink) {
  image.start();
  for (const std::int32_t value : values) {
    const std::size_t used = image.column() - 1;
    // A value that would run past kFreeFormLineWidth starts a new record; emit_to resets the
    // column to 1.
    if (used + kFreeFormIntegerWidth > kFreeFormLineWidth) image.emit_to(sink);
    char field[kFreeFormIntegerWidth];
    render_integer(value, kFreeFormIntegerWidth, 1, field);
    image.put(std::string_view(field, kFreeFormIntegerWidth));
  }
  // An empty list of values still writes a record of one blank.
  if (image.length() == 0) image.put(" ");
  image.emit_to(sink);
}

}  // namespace records
