// An ending that starts while another is closing the streams, in a child that
// ends: the report of the first close failure is itself an ending (fail, then
// end_run), and it must find the closing done, not walk the streams again.
// The streams after the failed one are left to the OS, the position of a
// shared answers file included, exactly as a single walk leaves them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "diagnostics/status.h"
#include "ending/open_stream.h"
#include "ending/termination.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/handle.h"

namespace ending {
namespace {

namespace fs = std::filesystem;

// Console input's file: the run has read six bytes ahead and used two.
constexpr std::string_view kAnswers = "X1\n3\nnext group\n";
constexpr std::size_t kReadAhead = 6;
// Where stream 2's close would set the shared position: right after the
// first answer's line, short of what the parent has read.
constexpr std::int64_t kPositionAfterFirstAnswer = 3;

// How many times `part` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class EndingDuringEnding : public testing::Test {
 protected:
  void SetUp() override {
    // The child must share this process's descriptors, file positions
    // included: a re-executed child would open the files anew.
    GTEST_FLAG_SET(death_test_style, "fast");
    dir_ = fs::temp_directory_path() /
           ("examdraw_ending_twice_" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
  }

  void TearDown() override {
    close_at_end({});
    fs::remove_all(dir_);
  }

  platform::Handle open(const std::string& name) {
    const platform::OpenResult opened =
        platform::open_file((dir_ / name).string(), platform::Access::read_write,
                            platform::Disposition::open_or_create, platform::Direction::output);
    EXPECT_NE(opened.handle, platform::kNoHandle) << name;
    return opened.handle;
  }

  fs::path dir_;
};

TEST_F(EndingDuringEnding, WalkStopsAtTheFailedCloseAndLeavesTheRestToTheOs) {
  struct Case {
    const char* what;
    const char* name;  // of the files, for this case alone
    std::function<void()> ending;
    const char* first_line;  // the line before the close failure's report, if any
  };
  const Case cases[] = {
      {"normal end", "normal", [] { finish_run(); }, ""},
      {"severe failure", "severe",
       [] { end_run(diagnostics::severe_status(diagnostics::error::write_failed)); }, ""},
      {"console event", "event", [] { on_console_event(platform::ConsoleEvent::control_c); },
       "forrtl: error (200): program aborting due to control-C event\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stream 1: its handle is closed behind its back, so the ending's close
    // of it fails. Stream 2: console input over a file, with read-ahead to
    // set back if its close ever comes.
    OpenStream first, second;
    const std::string first_name = std::string("result-") + c.name;
    const platform::Handle result = open(first_name);
    first.facts = {
        .unit = 1, .name = first_name, .handle = result, .owns_handle = true, .open = true};
    const std::string second_name = std::string("answers-") + c.name;
    const platform::Handle answers = open(second_name);
    ASSERT_EQ(platform::write_bytes(answers, kAnswers.data(), kAnswers.size()).error, 0u);
    ASSERT_EQ(platform::set_position(answers, 0), 0u);
    char read_ahead[kReadAhead];
    ASSERT_EQ(platform::read_bytes(answers, read_ahead, kReadAhead).count, kReadAhead);
    second.facts = {.unit = 2,
                    .name = second_name,
                    .handle = answers,
                    .owns_handle = true,
                    .open = true,
                    .input_position = kPositionAfterFirstAnswer,
                    .gives_back_input = true};
    const std::array<OpenStream*, 2> order{&first, &second};

    // The close failure's own status ends the process, whichever ending began.
    const std::string report =
        "forrtl: severe (28): CLOSE error, unit 1, file " + first_name + "\r\n";
    const std::string expected_start = std::string(c.first_line) + report;
    EXPECT_EXIT(
        {
          close_at_end(order);
          platform::close_handle(result);
          c.ending();
        },
        testing::ExitedWithCode(28), testing::Truly([&](const std::string& err) {
          return err.starts_with(expected_start) && occurrences(err, "CLOSE error") == 1;
        }))
        << "expected standard error to start with:\n"
        << expected_start;

    // The child shared this handle's position: nothing set it back, and
    // whoever reads next goes on after the read-ahead.
    char next[4] = {};
    ASSERT_EQ(platform::read_bytes(answers, next, sizeof next).count, sizeof next);
    EXPECT_EQ(std::string_view(next, sizeof next), kAnswers.substr(kReadAhead, sizeof next))
        << "stream 2 was closed after stream 1's close failed: its position was set back";
    platform::close_handle(answers);
    platform::close_handle(result);
  }
}

}  // namespace
}  // namespace ending
