// What a probe program's processor-exception report must look like, for the
// probes that fault on purpose (the Windows exception probe, the wasm trap
// probe): nothing on standard output, the diagnostic line and the traceback
// on standard error, and a walk that starts in the routine that faulted.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "expected_text.h"
#include "program.h"

namespace e2e {

// `routine` as the traceback cuts it (17 characters); `source` the probe's
// source file name, as a regular expression.
inline void expect_probe_report(const RunResult& run, int status, const std::string& line,
                                const std::string& routine, const std::string& source) {
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.out, "");
  const std::string head = line + "\r\n" + kTracebackHeader;
  ASSERT_EQ(run.err.substr(0, head.size()), head) << run.err;
  const std::regex first_row("^.{17}  [0-9A-F]{8}  " + routine + " +[1-9][0-9]*  " + source +
                             "\r\n");
  EXPECT_TRUE(std::regex_search(run.err.substr(head.size()), first_row)) << run.err;
}

}  // namespace e2e
