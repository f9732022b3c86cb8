#include "text/record_image.h"

#include <algorithm>
#include <cstring>

namespace text {

namespace {

// The rare part of a put: the image grows, or skips and tabs passed over
// columns that must read as blanks. Out of line, so that the usual put (a
// field right after the last one, inside the space the image has) stays a
// check and a copy.
[[gnu::noinline]] void widen(std::string& bytes, std::size_t length, std::size_t first,
                             std::size_t end) {
  if (bytes.size() < end) bytes.resize(end, ' ');
  if (first > length) {
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(length),
              bytes.begin() + static_cast<std::ptrdiff_t>(first), ' ');
  }
}

}  // namespace

void RecordImage::start() {
  column_ = 1;
  length_ = 0;
  held_ = false;
}

void RecordImage::put(std::string_view characters) {
  const std::size_t first = column_ - 1;
  const std::size_t end = first + characters.size();
  if (bytes_.size() < end || first > length_) widen(bytes_, length_, first, end);
  if (!characters.empty()) std::memcpy(bytes_.data() + first, characters.data(), characters.size());
  column_ = end + 1;
  length_ = std::max(length_, end);
}

void RecordImage::move_column_to(std::size_t column) {
  column_ = std::max<std::size_t>(column, 1);
}

void RecordImage::emit_to(RecordSink& sink) {
  std::size_t size = length_;
  if (!held_) {
    if (bytes_.size() < size + 2) widen(bytes_, length_, length_, size + 2);
    bytes_[size++] = '\r';
    bytes_[size++] = '\n';
  }
  sink.emit(std::string_view(bytes_.data(), size));
  start();
}

namespace {

// "00" to "99": two digits per division halves the divisions of a field.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of `magnitude` leftwards from `end`, without leading
// zeros (0 gives "0"), and returns where they begin.
template <typename Unsigned>
char* put_digits_before(Unsigned magnitude, char* end) {
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<std::size_t>(magnitude) * 2;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  return end;
}

// Blanks the whole field first. The fields of this program are 12 columns
// wide, which two overlapping 8-byte stores cover without a call.
void blank_field(char* out, int width) {
  constexpr char kBlanks[] = "        ";
  if (width >= 8 && width <= 16) {
    std::memcpy(out, kBlanks, 8);
    std::memcpy(out + width - 8, kBlanks, 8);
  } else {
    std::fill(out, out + width, ' ');
  }
}

// Sign and digits of a value whose magnitude fits 32 bits take at most 11
// columns, so a field that wide needs no fitting check.
constexpr int kWidestNarrowInteger = 11;

}  // namespace

void render_integer(std::int64_t value, int width, int min_digits, char* out) {
  // Work on the magnitude as unsigned so the most negative value is exact.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (magnitude <= 0xFFFFFFFFu && width >= kWidestNarrowInteger && min_digits <= 1) {
    blank_field(out, width);
    char* cursor = put_digits_before(static_cast<std::uint32_t>(magnitude), out + width);
    if (value < 0) cursor[-1] = '-';
    return;
  }
  char digits[24];
  char* const digits_end = digits + sizeof digits;
  const char* const first = put_digits_before(magnitude, digits_end);
  const int count = static_cast<int>(digits_end - first);
  const int digit_count = std::max(count, min_digits);
  const int needed = digit_count + (value < 0 ? 1 : 0);
  if (needed > width) {
    std::fill(out, out + width, '*');
    return;
  }
  char* cursor = std::copy_backward(first, static_cast<const char*>(digits_end), out + width);
  for (int i = count; i < digit_count; ++i) *--cursor = '0';
  if (value < 0) *--cursor = '-';
  std::fill(out, cursor, ' ');
}

namespace {

// A free-form integer field: any 32-bit value fits its 12 columns, so it needs
// neither the fitting check nor the minimum digits of render_integer.
inline void render_free_form_field(std::int32_t value, char* out) {
  static_assert(kFreeFormIntegerWidth == 12);
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  blank_field(out, kFreeFormIntegerWidth);
  char* cursor = put_digits_before(magnitude, out + kFreeFormIntegerWidth);
  if (value < 0) cursor[-1] = '-';
}

}  // namespace

// Hot: beside the rest of a table row's path (see platform::write_bytes).
[[gnu::hot]] void render_two_field_record(std::int32_t first, std::int32_t second,
                                          char (&record)[kTwoFieldRecordLength]) {
  render_free_form_field(first, record);
  render_free_form_field(second, record + kFreeFormIntegerWidth);
  record[kTwoFieldRecordLength - 2] = '\r';
  record[kTwoFieldRecordLength - 1] = '\n';
}

void lay_out(RecordImage& image, Layout layout, std::span<const Item> items, RecordSink& sink) {
  image.start();
  std::size_t next_item = 0;
  for (const LayoutElement& element : layout) {
    switch (element.kind) {
      case ElementKind::text_field:
        image.put(items[next_item++].text);
        break;
      case ElementKind::integer_field: {
        char field[64];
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
  image.emit_to(sink);
}

}  // namespace text
