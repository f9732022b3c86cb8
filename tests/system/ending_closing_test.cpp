// The ending's closing walk over real files: the streams in the order they
// were handed over, a stream in use left to the OS, the first close failure
// returned and the streams after it left open, the position of a shared
// answers file set or left as the ending asks.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ending/open_stream.h"
#include "platform/files.h"
#include "platform/handle.h"

namespace ending {
namespace {

namespace fs = std::filesystem;

class EndingClosing : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("examdraw_ending_" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
  }

  void TearDown() override {
    // The streams are this test's own: the ending must not walk them later,
    // from a death test's child for instance.
    close_at_end({});
    for (const platform::Handle handle : left_open_) platform::close_handle(handle);
    fs::remove_all(dir_);
  }

  // An open stream over a new file of its own, owning its handle.
  void open(OpenStream& stream, std::int32_t unit, std::string_view name) {
    const platform::OpenResult opened =
        platform::open_file((dir_ / std::string(name)).string(), platform::Access::read_write,
                            platform::Disposition::open_or_create, platform::Direction::output);
    ASSERT_NE(opened.handle, platform::kNoHandle) << name;
    stream.facts.unit = unit;
    stream.facts.name = name;
    stream.facts.handle = opened.handle;
    stream.facts.owns_handle = true;
    stream.facts.open = true;
  }

  // Whether the handle still takes bytes; a handle found open is closed at
  // the end of the test.
  bool still_open(platform::Handle handle) {
    if (platform::write_bytes(handle, "x", 1).error != 0) return false;
    left_open_.push_back(handle);
    return true;
  }

  fs::path dir_;
  std::vector<platform::Handle> left_open_;
};

TEST_F(EndingClosing, ClosesEveryOpenStreamButOneInUse) {
  std::array<OpenStream, 4> streams;
  open(streams[0], 1, "result");
  open(streams[1], -1, "output");
  open(streams[2], -4, "input");
  // A standard handle is only taken: the stream closes, the handle stays.
  streams[1].facts.owns_handle = false;
  // A handler interrupted the run inside this one.
  streams[2].in_use.set();
  // Never opened: nothing to do.
  streams[3].facts.unit = 7;
  const std::array<OpenStream*, 4> order{&streams[0], &streams[1], &streams[2], &streams[3]};
  const platform::Handle result = streams[0].facts.handle;
  const platform::Handle output = streams[1].facts.handle;
  const platform::Handle input = streams[2].facts.handle;
  close_at_end(order);

  EXPECT_EQ(close_open_streams(InputPosition::set_after_last_line), nullptr);

  EXPECT_FALSE(streams[0].facts.open);
  EXPECT_FALSE(still_open(result));
  EXPECT_FALSE(streams[1].facts.open);
  EXPECT_TRUE(still_open(output));
  EXPECT_TRUE(streams[2].facts.open);
  EXPECT_EQ(streams[2].facts.handle, input);
  EXPECT_TRUE(still_open(input));
  EXPECT_FALSE(streams[3].facts.open);
}

TEST_F(EndingClosing, FirstCloseFailureStopsTheWalk) {
  // Which of three streams cannot be closed, in the order handed over.
  for (const std::size_t failing : {0u, 1u, 2u}) {
    SCOPED_TRACE(failing);
    std::array<OpenStream, 3> streams;
    // Names of their own: the files an earlier case left open stay locked.
    const std::string prefix = std::to_string(failing);
    const std::array<std::string, 3> names{prefix + "first", prefix + "second", prefix + "third"};
    for (std::size_t i = 0; i < streams.size(); ++i) {
      open(streams[i], static_cast<std::int32_t>(i) + 1, names[i]);
    }
    // Its handle is closed behind its back: the ending's close of it fails.
    platform::close_handle(streams[failing].facts.handle);
    std::array<platform::Handle, 3> handles{};
    std::array<OpenStream*, 3> order{};
    for (std::size_t i = 0; i < streams.size(); ++i) {
      handles[i] = streams[i].facts.handle;
      order[i] = &streams[i];
    }
    close_at_end(order);

    const StreamFacts* failed = close_open_streams(InputPosition::set_after_last_line);

    ASSERT_EQ(failed, &streams[failing].facts);
    EXPECT_EQ(failed->unit, static_cast<std::int32_t>(failing) + 1);
    EXPECT_EQ(failed->name, names[failing]);
    // It counts as closed whatever happened.
    EXPECT_FALSE(streams[failing].facts.open);
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (i == failing) continue;
      SCOPED_TRACE(names[i]);
      const bool after = i > failing;
      EXPECT_EQ(streams[i].facts.open, after);
      EXPECT_EQ(still_open(handles[i]), after);
    }
  }
}

TEST_F(EndingClosing, SharedInputPositionIsSetOrLeftAsTheEndingAsks) {
  struct Case {
    InputPosition input;
    std::int64_t position_after;
  };
  for (const Case& c :
       {Case{InputPosition::set_after_last_line, 5}, Case{InputPosition::left, 2}}) {
    SCOPED_TRACE(c.position_after);
    OpenStream stream;
    open(stream, -4, "answers" + std::to_string(c.position_after));
    const platform::Handle handle = stream.facts.handle;
    ASSERT_EQ(platform::write_bytes(handle, "X1", 2).error, 0u);
    // A standard input, which the closing does not close, read up to the
    // start of the line after the answers at offset 5.
    stream.facts.owns_handle = false;
    stream.facts.gives_back_input = true;
    stream.facts.input_position = 5;
    const std::array<OpenStream*, 1> order{&stream};
    close_at_end(order);

    EXPECT_EQ(close_open_streams(c.input), nullptr);

    EXPECT_FALSE(stream.facts.open);
    EXPECT_EQ(stream.facts.input_position, StreamFacts::kPositionUnchanged);
    EXPECT_EQ(platform::file_position(handle).position, c.position_after);
    EXPECT_TRUE(still_open(handle));
  }
}

}  // namespace
}  // namespace ending
