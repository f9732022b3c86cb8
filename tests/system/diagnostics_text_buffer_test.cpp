// The text buffer of a report with its fallbacks when memory runs out, and
// its traceback cut to the room there is: the rows describe real code
// addresses, from the program's own debug information.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "diagnostics/text_sink.h"
#include "diagnostics/traceback.h"
#include "platform/stack.h"

namespace diagnostics {
namespace {

std::string header() {
  char space[200];
  TextSink sink(space, sizeof space);
  put_traceback_header(sink);
  return std::string(sink.text());
}

// Memory that runs out after a number of blocks.
int blocks_left = 0;
char* obtain_limited(std::size_t size) {
  if (blocks_left == 0) return nullptr;
  --blocks_left;
  return new char[size];
}
void release_limited(char* block) {
  delete[] block;
}

TEST(TextBuffer, FallsBackWhenMemoryRunsOut) {
  platform::StackFrames frames;
  frames.pc[0] = reinterpret_cast<std::uintptr_t>(&obtain_limited);
  frames.count = 1;
  const Argument arguments[] = {-4, "CONIN$"};
  const std::string line = "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\n";
  struct Case {
    int blocks;
    std::string shown;  // the beginning of the text
    bool traceback;
  };
  const Case cases[] = {
      {2, line + header(), true},  // the whole buffer
      {0, "24\r\n", false},        // nothing at all: the number alone
  };
  for (const Case& c : cases) {
    blocks_left = c.blocks;
    const Report report({obtain_limited, release_limited}, severe_status(24), arguments, 2, &frames,
                        false);
    EXPECT_EQ(report.text().substr(0, c.shown.size()), c.shown) << c.blocks;
    EXPECT_EQ(report.text().size() > c.shown.size(), c.traceback) << c.blocks;
  }
}

// The 16384-byte buffer cannot be had, one of the line's own size can.
char* obtain_small_only(std::size_t size) {
  return size < kTextBufferSize ? new char[size] : nullptr;
}

TEST(TextBuffer, LineAloneWithoutTheLargeBuffer) {
  platform::StackFrames frames;
  frames.pc[0] = reinterpret_cast<std::uintptr_t>(&obtain_small_only);
  frames.count = 1;
  const Argument arguments[] = {1, "/tmp/Numere de ordine - Grupa X1    .rez"};
  const Report report({obtain_small_only, release_limited}, severe_status(38), arguments, 2,
                      &frames, false);
  EXPECT_EQ(report.text(),
            "forrtl: severe (38): error during write, unit 1, file /tmp/Numere de ordine - Grupa "
            "X1    .rez\r\n");
}

TEST(TextBuffer, TracebackIsCutAfterTheLastWholeRow) {
  platform::StackFrames frames;
  for (std::size_t i = 0; i < 5; ++i) frames.pc[i] = 0x1000 + i;
  frames.count = 5;
  std::vector<char> large(4096);
  TextSink whole(large.data(), large.size());
  put_traceback(whole, frames, false);
  const std::string full(whole.text());
  const std::size_t first_row_end = full.find("\r\n", header().size()) + 2;
  // Room for the header, one row and half of the next.
  std::vector<char> small(first_row_end + 20);
  TextSink cut(small.data(), small.size());
  put_traceback(cut, frames, false);
  EXPECT_TRUE(cut.fits());
  EXPECT_EQ(std::string(cut.text()), full.substr(0, first_row_end));
}

TEST(TextBuffer, AtMostTwentyFrames) {
  platform::StackFrames frames;
  for (std::size_t i = 0; i < platform::kMaxStackFrames; ++i) frames.pc[i] = 0x2000 + i;
  frames.count = platform::kMaxStackFrames;
  std::vector<char> large(8192);
  TextSink sink(large.data(), large.size());
  put_traceback(sink, frames, false);
  const std::string text(sink.text());
  std::size_t rows = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++rows;
  }
  EXPECT_EQ(rows, 1u + platform::kMaxStackFrames);
}

}  // namespace
}  // namespace diagnostics
