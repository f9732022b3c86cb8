#include "platform/browser_file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(BrowserFileNames, WhatABrowserWouldSaveUnderAnotherName) {
  using Fault = BrowserNameFault;
  struct Case {
    std::string name;
    Fault fault;
  };
  const std::string prefix = "Numere de ordine - Grupa ";
  const Case cases[] = {
      // Names a browser keeps: letters of any script, digits, blanks, signs.
      {prefix + "MI11  .rez", Fault::none},
      {prefix + "Anul I, seria B, grupa 3 (după-amiază) .rez", Fault::none},
      {prefix + "Ștefănescu & Țurcanu; 50% #1 'x' [a]=b+c~{d}.rez", Fault::none},
      {prefix + "Група 1 Ομάδα 2 グループ3 .rez", Fault::none},
      {prefix + "\xD7\x90\xD7\x91 .rez", Fault::none},  // Hebrew letters: only the marks turn
      {prefix + "\xF0\x9F\x93\x9A .rez", Fault::none},  // a four-byte character
      {prefix + "\xC2\xA0\xE2\x80\xAF\xE3\x80\x80 .rez", Fault::none},  // wide and narrow blanks
      {prefix + "\xE2\x80\xA8\xE2\x80\xA9 .rez", Fault::none},  // line and paragraph separators
      {prefix + "\xCD\x8F\xEF\xB8\x8F .rez",
       Fault::none},  // a joiner and a selector that are no Cf
      {prefix + "\xEE\x80\x80\xCD\xB8 .rez", Fault::none},  // private use, unassigned
      {prefix + "~ .rez", Fault::none},
      {"", Fault::none},
      // What Windows refuses in a name, and the folder separator.
      {prefix + "a:b   .rez", Fault::reserved_character},
      {prefix + "a*b   .rez", Fault::reserved_character},
      {prefix + "a?b   .rez", Fault::reserved_character},
      {prefix + "a\"b  .rez", Fault::reserved_character},
      {prefix + "<ab>  .rez", Fault::reserved_character},
      {prefix + "a|b   .rez", Fault::reserved_character},
      {prefix + "a\\b  .rez", Fault::reserved_character},
      {prefix + "a/b   .rez", Fault::reserved_character},
      {"/dev/null", Fault::reserved_character},
      // Control characters, C0, DEL and C1.
      {prefix + "a\tb  .rez", Fault::control_character},
      {prefix + "a\x01"
                "b  .rez",
       Fault::control_character},
      {prefix + "a\x1F"
                "b  .rez",
       Fault::control_character},
      {prefix + "a\x7F"
                "b  .rez",
       Fault::control_character},
      {prefix + "a\xC2\x80"
                "b .rez",
       Fault::control_character},  // U+0080
      {prefix + "a\xC2\x9F"
                "b .rez",
       Fault::control_character},  // U+009F
      {std::string("a\0b", 3), Fault::control_character},
      // The marks, embeddings and isolates of the text's direction.
      {prefix + "\xD8\x9C"
                "ab .rez",
       Fault::format_character},                                  // U+061C arabic letter mark
      {prefix + "ab\xE2\x80\x8E .rez", Fault::format_character},  // U+200E left-to-right mark
      {prefix + "ab\xE2\x80\x8F .rez", Fault::format_character},  // U+200F right-to-left mark
      {prefix + "\xE2\x80\xAA"
                "ab .rez",
       Fault::format_character},  // U+202A embedding
      {prefix + "\xE2\x80\xAE"
                "ab .rez",
       Fault::format_character},  // U+202E override
      {prefix + "\xE2\x81\xA6"
                "ab .rez",
       Fault::format_character},  // U+2066 isolate
      {prefix + "\xE2\x81\xA9"
                "ab .rez",
       Fault::format_character},  // U+2069 pop isolate
      // The other invisible characters that format text.
      {prefix + "a\xE2\x80\x8B"
                "b .rez",
       Fault::format_character},  // U+200B zero-width space
      {prefix + "a\xE2\x80\x8D"
                "b .rez",
       Fault::format_character},  // U+200D zero-width joiner
      {prefix + "a\xC2\xAD"
                "b .rez",
       Fault::format_character},  // U+00AD soft hyphen
      {prefix + "\xEF\xBB\xBF"
                "ab .rez",
       Fault::format_character},  // U+FEFF byte order mark
      {prefix + "a\xE2\x81\xA0"
                "b .rez",
       Fault::format_character},  // U+2060 word joiner
      {prefix + "a\xE2\x81\xAF"
                "b .rez",
       Fault::format_character},  // U+206F
      {prefix + "a\xD8\x80"
                "b .rez",
       Fault::format_character},  // U+0600
      {prefix + "a\xE1\xA0\x8E"
                "b .rez",
       Fault::format_character},  // U+180E
      {prefix + "a\xEF\xBF\xBB"
                "b .rez",
       Fault::format_character},  // U+FFFB
      {prefix + "a\xF0\x91\x82\xBD"
                "b.rez",
       Fault::format_character},  // U+110BD
      {prefix + "a\xF0\x93\x90\xBF"
                "b.rez",
       Fault::format_character},  // U+1343F
      {prefix + "a\xF0\x9D\x85\xB3"
                "b.rez",
       Fault::format_character},  // U+1D173
      {prefix + "a\xF3\xA0\x80\x81"
                "b.rez",
       Fault::format_character},  // U+E0001 language tag
      {prefix + "a\xF3\xA0\x81\xBF"
                "b.rez",
       Fault::format_character},  // U+E007F cancel tag
      // Their neighbours are kept: U+061B, U+0606, U+2010, U+2065, U+FFFC, U+E0080.
      {prefix + "\xD8\x9B\xD8\x86\xE2\x80\x90\xE2\x81\xA5\xEF\xBF\xBC\xF3\xA0\x82\x80.rez",
       Fault::none},
      // Code points kept out of text.
      {prefix + "a\xEF\xB7\x90"
                "b .rez",
       Fault::noncharacter},  // U+FDD0
      {prefix + "a\xEF\xB7\xAF"
                "b .rez",
       Fault::noncharacter},  // U+FDEF
      {prefix + "a\xEF\xBF\xBE"
                "b .rez",
       Fault::noncharacter},  // U+FFFE
      {prefix + "a\xEF\xBF\xBF"
                "b .rez",
       Fault::noncharacter},  // U+FFFF
      {prefix + "a\xF4\x8F\xBF\xBF"
                "b.rez",
       Fault::noncharacter},  // U+10FFFF
      {prefix + "a\xF0\x9F\xBF\xBE"
                "b.rez",
       Fault::noncharacter},                                    // U+1FFFE
      {prefix + "a\xEF\xB7\x8F\xEF\xB7\xB0.rez", Fault::none},  // U+FDCF, U+FDF0
      // Bytes that are not UTF-8.
      {prefix + "\xE9t\xE9 .rez", Fault::not_utf8},         // ISO 8859-1
      {prefix + "\xC3 .rez", Fault::not_utf8},              // a lead without its follower
      {prefix + "\xE2\x80", Fault::not_utf8},               // cut at the end
      {prefix + "\x80 .rez", Fault::not_utf8},              // a follower alone
      {prefix + "\xC0\xAF .rez", Fault::not_utf8},          // an overlong "/"
      {prefix + "\xE0\x80\xAF .rez", Fault::not_utf8},      // another overlong "/"
      {prefix + "\xED\xA0\x80 .rez", Fault::not_utf8},      // a surrogate
      {prefix + "\xF4\x90\x80\x80 .rez", Fault::not_utf8},  // beyond U+10FFFF
      {prefix + "\xF8\x88\x80\x80\x80.rez", Fault::not_utf8},
      // The first fault decides.
      {prefix + "\xE2\x80\x8F"
                "a:b.rez",
       Fault::format_character},
      {prefix + "a:b\xE2\x80\x8F.rez", Fault::reserved_character},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(browser_name_fault(c.name), c.fault) << c.name;
  }
}

// The rule holds at compile time too, where a fault in it cannot hide.
static_assert(browser_name_fault("Numere de ordine - Grupa MI11  .rez") == BrowserNameFault::none);
static_assert(browser_name_fault("a:b") == BrowserNameFault::reserved_character);

}  // namespace
}  // namespace platform
