/*
 * Tests for the record writer and for render_integer. lay_out fills a RecordImage from a Layout
 * and a list of Items and hands each finished record to a RecordSink. render_integer writes an
 * integer right-aligned into a fixed-width field, or fills the field with asterisks when it does
 * not fit. Deliveries keeps each emit as one string, so tests compare the exact record list, CR LF
 * endings included. lay_out_free_form builds free-form integer records from the same image calls
 * (start, put, emit_to), and render_two_field_record and kBlankFreeFormRecord must match it byte
 * for byte.
 */
#include "text/record_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "text/layout.h"

namespace text {
namespace {

// Collects each record as one delivery.
struct Deliveries final : RecordSink {
  std::vector<std::string> records;
  // bytes is only a view, so each emit is copied into its own string.
  void emit(std::string_view bytes) override { records.emplace_back(bytes); }
};

// A fresh image and sink per call, so no earlier record leaks into the result.
std::vector<std::string> layout_records(Layout layout, std::vector<Item> items) {
  RecordImage image;
  Deliveries sink;
  lay_out(image, layout, items, sink);
  return sink.records;
}

// The width is clamped at zero for the buffer size, and render_integer writes into the
// blank-filled field; e.g. (42, 5, 4) gives " 0042".
std::string rendered_integer(std::int64_t value, int width, int min_digits) {
  std::string field(static_cast<std::size_t>(std::max(width, 0)), ' ');
  render_integer(value, width, min_digits, field.data());
  return field;
}

// One free-form write of 32-bit integers, any number of them: the general
// write that the table row's two records must agree with.
void lay_out_free_form(RecordImage& image, std::span<const std::int32_t> values, RecordSink& sink) {
  // The fields of one record are rendered side by side and placed in one
  // piece: a table row is one copy into the image, not one per field.
  constexpr std::size_t kWidth = kFreeFormIntegerWidth;
  constexpr std::size_t kFreeFormLineWidth = 80;
  // With the 12-column fields the records show, 80 / 12 gives six fields per record.
  constexpr std::size_t kFieldsPerRecord = kFreeFormLineWidth / kWidth;
  char fields[kFieldsPerRecord * kWidth];
  image.start();
  // Each pass renders up to a record's worth of fields and puts them in one piece. A record is
  // emitted here only if more values follow, so the last one waits for the final emit.
  for (std::size_t at = 0; at < values.size();) {
    const std::size_t count = std::min(kFieldsPerRecord, values.size() - at);
    for (std::size_t i = 0; i < count; ++i) {
      render_integer(values[at + i], kFreeFormIntegerWidth, 1, fields + i * kWidth);
    }
    image.put(std::string_view(fields, count * kWidth));
    at += count;
    if (at < values.size()) image.emit_to(sink);
  }
  // With no values nothing was put, so one blank is placed to make the record " " plus its line
  // end rather than an empty record.
  if (image.length() == 0) image.put(" ");
  image.emit_to(sink);
}

std::vector<std::string> free_form_records(std::vector<std::int32_t> values) {
  RecordImage image;
  Deliveries sink;
  lay_out_free_form(image, values, sink);
  return sink.records;
}

using Records = std::vector<std::string>;

// The program's own layouts. The header and file-stamp layouts each deliver two records, one of
// which is only a line end, while the prompt keeps no line end.
TEST(RecordWriter, LayoutsOfTheProgram) {
  EXPECT_EQ(layout_records(kPromptLayout, {Item::of_text(" Grupa: ")}), Records{" Grupa: "});
  EXPECT_EQ(layout_records(kHeaderLayout, {Item::of_text(" GRUPA "), Item::of_text("X1    ")}),
            (Records{" GRUPA X1    \r\n", "\r\n"}));
  EXPECT_EQ(layout_records(kColumnTitleLayout, {Item::of_text(" Nr_de_ordine_jurnal"),
                                                Item::of_text("Numar_Problema_Examen")}),
            Records{" Nr_de_ordine_jurnal  Numar_Problema_Examen\r\n"});
  EXPECT_EQ(
      layout_records(kFileStampLayout, {Item::of_text("2024-03-05"), Item::of_text("09:07:04")}),
      (Records{"\r\n", " 2024-03-05   09:07:04\r\n"}));
  EXPECT_EQ(
      layout_records(kConsoleStampLayout, {Item::of_text("2024-03-05"), Item::of_text("09:07:04")}),
      (Records{"\r\n", "2024-03-05   09:07:04\r\n"}));
}

// A skip after the last field adds nothing. A tab to column 2 moves back, so the next field
// overwrites: ABCD followed by x at column 2 gives AxCD.
TEST(RecordWriter, SkipsAndTabsOnlyCountBeforeAField) {
  constexpr LayoutElement trailing_skip[] = {{ElementKind::text_field}, {ElementKind::skip, 5}};
  constexpr LayoutElement tab_back[] = {
      {ElementKind::text_field}, {ElementKind::tab, 2}, {ElementKind::text_field}};
  EXPECT_EQ(layout_records(trailing_skip, {Item::of_text("AB")}), Records{"AB\r\n"});
  EXPECT_EQ(layout_records(tab_back, {Item::of_text("ABCD"), Item::of_text("x")}),
            Records{"AxCD\r\n"});
}

// Each value takes a right-aligned 12-column field. An empty write is one blank record, and seven
// values need two records.
TEST(RecordWriter, FreeFormRecords) {
  EXPECT_EQ(free_form_records({}), Records{" \r\n"});
  EXPECT_EQ(free_form_records({1, 3}), Records{"           1           3\r\n"});
  EXPECT_EQ(free_form_records({12, 7}), Records{"          12           7\r\n"});
  EXPECT_EQ(free_form_records({2147483647, -2147483647 - 1}),
            Records{"  2147483647 -2147483648\r\n"});
  // Six fields fill 72 columns; the seventh no longer fits in 80.
  EXPECT_EQ(free_form_records({1, 2, 3, 4, 5, 6, 7}).size(), 2u);
}

// Every pair of edge values, covering zero, sign changes, digit-count boundaries and both int32
// limits, must equal the general free-form write.
TEST(RecordWriter, TableRecordsMatchTheFreeFormWrite) {
  EXPECT_EQ(Records{std::string(kBlankFreeFormRecord)}, free_form_records({}));
  const std::int32_t values[] = {0,     1,      -1,        9,          10,         99,
                                 12345, -98765, 999999999, 1000000000, 2147483647, -2147483647 - 1};
  for (const std::int32_t first : values) {
    for (const std::int32_t second : values) {
      char record[kTwoFieldRecordLength];
      render_two_field_record(first, second, record);
      EXPECT_EQ(Records{std::string(record, sizeof record)}, free_form_records({first, second}))
          << first << " " << second;
    }
  }
}

// The second layout must not show the tail of the longer first record: A and B give A   B with
// nothing from LONGLONGLONG.
TEST(RecordWriter, RecordImageIsReusedWithoutLeftovers) {
  RecordImage image;
  Deliveries sink;
  lay_out(image, kColumnTitleLayout,
          std::vector<Item>{Item::of_text("LONGLONGLONG"), Item::of_text("X")}, sink);
  lay_out(image, kConsoleStampLayout, std::vector<Item>{Item::of_text("A"), Item::of_text("B")},
          sink);
  EXPECT_EQ(sink.records.back(), "A   B\r\n");
}

TEST(RenderInteger, FieldsOfEveryWidth) {
  struct Case {
    std::int64_t value;
    int width;
    int min_digits;
    std::string field;
  };
  // A value needing more columns than width, counting its sign and the min_digits zeros, becomes
  // all asterisks. -42 with four digits needs five columns, so width 4 gives ****. -2147483648
  // needs 11.
  const Case cases[] = {
      {0, 1, 1, "0"},
      {9, 1, 1, "9"},
      {10, 1, 1, "*"},
      {-1, 1, 1, "*"},
      {10, 2, 1, "10"},
      {100, 2, 1, "**"},
      {-5, 2, 1, "-5"},
      {7, 12, 1, std::string(11, ' ') + "7"},
      {42, 5, 4, " 0042"},
      {-42, 5, 4, "-0042"},
      {-42, 4, 4, "****"},
      {-2147483648LL, 11, 1, "-2147483648"},
      {-2147483648LL, 10, 1, "**********"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rendered_integer(c.value, c.width, c.min_digits), c.field)
        << c.value << " w" << c.width << " m" << c.min_digits;
  }
}

TEST(RenderInteger, RenderedDigitsReadBackAsTheValue) {
  // Steps of 7777777 from -3e9 cover values beyond 32 bits, and each 12-column field must parse
  // back to the exact value.
  for (std::int64_t value = -3000000000LL; value < 3000000000LL; value += 7777777) {
    const std::string field = rendered_integer(value, 12, 1);
    ASSERT_EQ(field.size(), 12u);
    EXPECT_EQ(std::stoll(field), value);
  }
}

// With hold_line the record is delivered without CR LF, so each record is the field alone.
TEST(RecordWriter, IntegerFieldsShowAsterisksWhenTooNarrow) {
  constexpr LayoutElement one_digit[] = {{ElementKind::integer_field, 1}, {ElementKind::hold_line}};
  constexpr LayoutElement two_digits[] = {{ElementKind::integer_field, 2},
                                          {ElementKind::hold_line}};
  EXPECT_EQ(layout_records(one_digit, {Item::of_integer(0)}), Records{"0"});
  EXPECT_EQ(layout_records(one_digit, {Item::of_integer(10)}), Records{"*"});
  EXPECT_EQ(layout_records(one_digit, {Item::of_integer(-1)}), Records{"*"});
  EXPECT_EQ(layout_records(two_digits, {Item::of_integer(7)}), Records{" 7"});
  EXPECT_EQ(layout_records(two_digits, {Item::of_integer(10)}), Records{"10"});
  EXPECT_EQ(layout_records(two_digits, {Item::of_integer(100)}), Records{"**"});
}

}  // namespace
}  // namespace text
