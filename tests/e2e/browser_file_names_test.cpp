// The names the page refuses because a browser would save its download under
// another name (src/platform/browser_file_names.h) are the page's alone: the
// native program and the node program write a file of that name, as POSIX
// lets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(BrowserFileNames, OnlyThePageRefusesThem) {
  if (program_kind() == ProgramKind::windows)
    GTEST_SKIP() << "Windows refuses some of these names itself (WindowsFileNames)";
  const std::string codes[] = {"a:b",
                               "a*b",
                               "a?b",
                               "<ab>",
                               "a|b",
                               "ab\xE2\x80\x8F",
                               "\xE2\x80\x8B"
                               "ab"};
  for (const std::string& code : codes) {
    TempDir dir;
    const RunResult run = run_program({.input = code + "\n3\n", .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << code << run.err;
    EXPECT_EQ(read_file(dir / result_file_name(code)).size(), 88U + 29U * 3U) << code;
  }
}

}  // namespace
}  // namespace e2e
