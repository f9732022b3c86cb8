// Record layouts: constant lists of layout elements, and the items a write
// passes to them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace text {

enum class ElementKind : std::uint8_t {
  text_field,     // the next item, a text, as wide as it is
  integer_field,  // the next item, an integer, in `count` columns (in no
                  // layout of the program; its rendering is unit-tested)
  skip,           // move the write column `count` columns right
  tab,            // set the write column to column `count`
  record_break,   // emit the record so far and start a new one
  hold_line,      // emit the record without a terminator
};

struct LayoutElement {
  ElementKind kind;
  int count = 0;
};

using Layout = std::span<const LayoutElement>;

inline constexpr LayoutElement kPromptLayout[] = {{ElementKind::text_field},
                                                  {ElementKind::hold_line}};
inline constexpr LayoutElement kHeaderLayout[] = {
    {ElementKind::text_field}, {ElementKind::text_field}, {ElementKind::record_break}};
inline constexpr LayoutElement kColumnTitleLayout[] = {
    {ElementKind::text_field}, {ElementKind::skip, 2}, {ElementKind::text_field}};
inline constexpr LayoutElement kFileStampLayout[] = {{ElementKind::record_break},
                                                     {ElementKind::tab, 2},
                                                     {ElementKind::text_field},
                                                     {ElementKind::skip, 3},
                                                     {ElementKind::text_field}};
inline constexpr LayoutElement kConsoleStampLayout[] = {{ElementKind::record_break},
                                                        {ElementKind::text_field},
                                                        {ElementKind::skip, 3},
                                                        {ElementKind::text_field}};

// One value passed to a write: a text or an integer (32-bit; 16-bit values
// widen losslessly). The layout's element says which of the two it is.
struct Item {
  std::string_view text;
  std::int32_t value = 0;

  static Item of_text(std::string_view text) { return Item{text, 0}; }
  static Item of_integer(std::int32_t value) { return Item{{}, value}; }
};

}  // namespace text
