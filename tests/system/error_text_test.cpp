#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "platform/errors.h"

namespace {

// Code 2 is a missing file on both systems; the other is no code at all.
constexpr std::uint32_t kMissingFile = 2;
constexpr std::uint32_t kNoSuchCode = 0x7FFFFFF0;

TEST(ErrorText, FillsTheCallersBufferWithTheWholeTextOrNothing) {
  char buffer[512];
  std::memset(buffer, '#', sizeof buffer);
  const std::size_t length = platform::error_text(kMissingFile, buffer, sizeof buffer);
  ASSERT_GT(length, 0u);
  const std::string_view text(buffer, length);
  EXPECT_EQ(text.find_first_of(std::string_view("\r\n\0#", 4)), std::string_view::npos) << text;

  // Too little room: no text rather than a part of one, and nothing written
  // past the room given.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(platform::error_text(kMissingFile, buffer, 4), 0u);
  EXPECT_EQ(std::string_view(buffer + 4, 8), "########");
  EXPECT_EQ(platform::error_text(kMissingFile, buffer, 0), 0u);

  EXPECT_EQ(platform::error_text(kNoSuchCode, buffer, sizeof buffer), 0u);
}

}  // namespace
