// The traceback's rows of the program's own frames name the executable, the
// routine, the line and the source, read from the program's own debug information: natively and
// in the Windows build, where no dbghelp may help (under wine it is disabled).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "program.h"

namespace e2e {
namespace {

struct Frame {
  std::string routine;  // a regular expression
  std::string source;
};

struct Case {
  std::string name;
  std::string input;
  int status;
  // Frames that must appear in this order, outward from the failure; other
  // rows may come between them.
  std::vector<Frame> chain;
};

TEST(TracebackNames, OwnFramesShowRoutineLineAndSource) {
  const Case cases[] = {
      {"end of input at the first prompt",
       "",
       24,
       {{"issue_diagnostic", "issue.cpp"},
        {"read_free_form", "free_form_reader.cpp"},
        {"run_assignment", "run_driver.cpp"},
        {"main", "main.cpp"}}},
      {"student count too large for the table",
       "X1\n1073741824\n",
       179,
       {{"issue_diagnostic", "issue.cpp"},
        {"create_table|run_assignment", "run_driver.cpp"},
        {"main", "main.cpp"}}},
  };
  // A static executable has no loader to name it: the name must still come.
  const std::string image = std::filesystem::path(program_path()).filename().string().substr(0, 17);
  const std::regex row("(.{17})  ([0-9A-F]{8})  (.{17})  (.{10})  ([^\r\n]+)\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options{.input = c.input};
    if (!runs_natively()) options.environment = {{"WINEDLLOVERRIDES", "dbghelp=d"}};
    const RunResult run = run_program(options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);

    std::size_t found = 0;
    for (std::sregex_iterator it(run.err.begin(), run.err.end(), row), end; it != end; ++it) {
      const std::string row_image = std::regex_replace((*it)[1].str(), std::regex(" +$"), "");
      const std::string routine = std::regex_replace((*it)[3].str(), std::regex(" +$"), "");
      const std::string line = (*it)[4].str();
      const std::string source = (*it)[5].str();
      if (source == "Unknown") continue;
      // A frame of the program's own: every field known.
      EXPECT_EQ(row_image, image) << it->str();
      EXPECT_NE(routine, "Unknown") << it->str();
      EXPECT_TRUE(std::regex_match(line, std::regex(" *[1-9][0-9]*"))) << it->str();
      if (found < c.chain.size() && source == c.chain[found].source &&
          std::regex_match(routine, std::regex(c.chain[found].routine))) {
        ++found;
      }
    }
    EXPECT_EQ(found, c.chain.size())
        << "missing from the chain: " << (found < c.chain.size() ? c.chain[found].routine : "")
        << "\n"
        << run.err;
  }
}

}  // namespace
}  // namespace e2e
