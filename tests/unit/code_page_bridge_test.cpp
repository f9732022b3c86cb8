#include "platform/code_page_bridge.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

// A few Romanian letters in code page 852 (a console's) and 1250 (ANSI).
const std::map<unsigned char, char16_t> kFrom852 =
    {
        {0xC6, u'\u0102'}, {0xC7, u'\u0103'}, {0xB6, u'\u00C2'}, {0x83, u'\u00E2'},
        {0xD7, u'\u00CE'}, {0x8C, u'\u00EE'}, {0xDD, u'\u0162'}, {0xB8, u'\u015E'},
        {0xB0, u'\u2591'},  // a box-drawing shade, which 1250 has not
};
const std::map<char16_t, unsigned char> kTo1250 = {
    {u'\u0102', 0xC3}, {u'\u0103', 0xE3}, {u'\u00C2', 0xC2}, {u'\u00E2', 0xE2},
    {u'\u00CE', 0xCE}, {u'\u00EE', 0xEE}, {u'\u0162', 0xDE}, {u'\u015E', 0xAA},
};

std::string encode_1250(std::u16string_view units) {
  std::string bytes;
  for (const char16_t unit : units) {
    if (unit < 0x80) {
      bytes += static_cast<char>(unit);
    } else if (const auto found = kTo1250.find(unit); found != kTo1250.end()) {
      bytes += static_cast<char>(found->second);
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

// Single-byte source: every byte is a whole character, or not one at all.
class From852 final : public CodePages {
 public:
  bool decode(std::string_view bytes, std::u16string& units) const override {
    units.clear();
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        units += static_cast<char16_t>(byte);
      } else if (const auto found = kFrom852.find(byte); found != kFrom852.end()) {
        units += found->second;
      } else {
        return false;
      }
    }
    return true;
  }
  std::string encode(std::u16string_view units) const override { return encode_1250(units); }
  std::size_t longest_character() const override { return 1; }
};

// UTF-8 source (a console set to code page 65001), up to three bytes here.
class FromUtf8 final : public CodePages {
 public:
  bool decode(std::string_view bytes, std::u16string& units) const override {
    units.clear();
    for (std::size_t at = 0; at < bytes.size();) {
      const auto lead = static_cast<unsigned char>(bytes[at]);
      const std::size_t length = lead < 0x80                   ? 1
                                 : lead >= 0xC2 && lead < 0xE0 ? 2
                                 : lead >= 0xE0 && lead < 0xF0 ? 3
                                                               : 0;
      if (length == 0 || bytes.size() - at < length) return false;
      char32_t value = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
      for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
      }
      units += static_cast<char16_t>(value);
      at += length;
    }
    return true;
  }
  std::string encode(std::u16string_view units) const override { return encode_1250(units); }
  std::size_t longest_character() const override { return 4; }
};

// Feeds the reads in turn, then ends the data; takes everything out in
// pieces of `capacity` bytes.
std::string through_bridge(const CodePages& pages, const std::vector<std::string>& reads,
                           bool finish, std::size_t capacity = 64) {
  CodePageBridge bridge(pages);
  std::string out;
  auto drain = [&] {
    std::vector<char> buffer(capacity);
    while (bridge.has_converted()) out.append(buffer.data(), bridge.take(buffer.data(), capacity));
  };
  for (const std::string& read : reads) {
    bridge.feed(read);
    drain();
  }
  if (finish) bridge.finish();
  drain();
  return out;
}

std::vector<std::string> one_byte_each(const std::string& text) {
  std::vector<std::string> reads;
  for (const char c : text) reads.emplace_back(1, c);
  return reads;
}

struct Case {
  std::string typed;      // in the source code page
  std::string converted;  // in the target code page
};

TEST(CodePageBridge, ConsoleCodePageToAnsiCodePage) {
  const From852 pages;
  const Case cases[] = {
      {"X1\r\n", "X1\r\n"},  // ASCII unchanged
      {"M\xC6"
       "1\r\n",
       "M\xC3"
       "1\r\n"},                                                 // MĂ1, not MĆ1
      {"\xB6\x83\xD7\x8C\xDD\xB8", "\xC2\xE2\xCE\xEE\xDE\xAA"},  // ÂâÎîŢŞ
      {"A\xB0"
       "B",
       "A?B"},  // a letter 1250 has not
      {"A\xF0"
       "B",
       "A?B"},  // a byte that is no character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(through_bridge(pages, {c.typed}, true), c.converted) << c.typed;
    EXPECT_EQ(through_bridge(pages, one_byte_each(c.typed), true), c.converted) << c.typed;
    EXPECT_EQ(through_bridge(pages, {c.typed}, true, 1), c.converted) << c.typed;
  }
}

TEST(CodePageBridge, MultiByteCharactersArriveInPieces) {
  const FromUtf8 pages;
  const Case cases[] = {
      {"M\xC4\x82"
       "1\r\n",
       "M\xC3"
       "1\r\n"},                  // MĂ1
      {"\xC8\x98\r\n", "?\r\n"},  // Ș: no form in 1250
      {"\xE2\x82\xAC!", "?!"},    // the euro sign, three bytes
      {"A\xC4\r\n", "A?\r\n"},    // cut short by the line end
      {"A\xFF"
       "B",
       "A?B"},  // not a lead byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(through_bridge(pages, {c.typed}, true), c.converted) << c.typed;
    EXPECT_EQ(through_bridge(pages, one_byte_each(c.typed), true), c.converted) << c.typed;
  }
}

TEST(CodePageBridge, StartOfACharacterWaitsForItsRest) {
  const FromUtf8 pages;
  // Before the data ends, a lone lead byte is held back, not guessed at.
  EXPECT_EQ(through_bridge(pages, {"A\xC4"}, false), "A");
  EXPECT_EQ(through_bridge(pages, {"A\xC4", "\x82"}, false), "A\xC3");
  // A line end cannot continue it: the reader gets its line.
  EXPECT_EQ(through_bridge(pages, {"A\xC4", "\n"}, false), "A?\n");
  // At the end of the data it is a "?".
  EXPECT_EQ(through_bridge(pages, {"A\xC4"}, true), "A?");
}

}  // namespace
}  // namespace platform
