// The console input conversion with the code pages of a real Windows (run
// under wine by the Windows tests): bytes typed in the console's code page
// come out in the ANSI code page. GoogleTest is not cross-built, so this is a
// plain program: it prints every mismatch and fails when there is one.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/code_page_bridge.h"
#include "platform/win32/console_input.h"

namespace {

struct Case {
  const char* what;
  UINT console;  // source code page
  UINT ansi;     // target code page
  std::string typed;
  std::string converted;
};

std::string printable(const std::string& bytes) {
  std::string text;
  char hex[8];
  for (const char c : bytes) {
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
    text += hex;
  }
  return text;
}

// Through the bridge one byte at a time, as console input is read.
std::string converted(const Case& c) {
  const platform::WindowsCodePages pages(c.console, c.ansi);
  platform::CodePageBridge bridge(pages);
  std::string out;
  char buffer[16];
  for (const char byte : c.typed) {
    bridge.feed(std::string(1, byte));
    while (bridge.has_converted()) out.append(buffer, bridge.take(buffer, sizeof buffer));
  }
  bridge.finish();
  while (bridge.has_converted()) out.append(buffer, bridge.take(buffer, sizeof buffer));
  return out;
}

}  // namespace

int main() {
  const std::vector<Case> cases = {
      {"ASCII unchanged", 852, 1250, "X1\r\n", "X1\r\n"},
      {"M\xC4\x82"
       "1 typed at a Romanian console",
       852, 1250,
       "M\xC6"
       "1\r\n",
       "M\xC3"
       "1\r\n"},
      {"the other Romanian letters 852 has", 852, 1250, "\xB6\x83\xD7\x8C\xDD\xB8",
       "\xC2\xE2\xCE\xEE\xDE\xAA"},
      {"a box-drawing sign 1250 has not", 852, 1250,
       "A\xB0"
       "B",
       "A?B"},
      {"UTF-8 console", 65001, 1250,
       "M\xC4\x82"
       "1\r\n",
       "M\xC3"
       "1\r\n"},
      {"comma-below S has no 1250 form", 65001, 1250, "\xC8\x98\r\n", "?\r\n"},
      {"no look-alike for it either", 65001, 1252, "\xC8\x98", "?"},
      {"western console", 437, 1252, "\x82t\x82", "\xE9t\xE9"},
      {"double-byte console", 932, 65001,
       "\x82\xA0"
       "1",
       "\xE3\x81\x82"
       "1"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    const std::string got = converted(c);
    if (got != c.converted) {
      ++failures;
      std::printf("FAILED %s (%u to %u): got %s, expected %s\n", c.what, c.console, c.ansi,
                  printable(got).c_str(), printable(c.converted).c_str());
    }
  }
  std::printf("%zu cases, %d failed\n", cases.size(), failures);
  return failures == 0 ? 0 : 1;
}
