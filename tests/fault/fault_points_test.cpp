// Every open, write, truncation, close, seek, read, wait for a pipe's reader,
// same-file check and allocation of a normal run, made to fail one at a time
// (examdraw_faulty, see fault_plan.h). Each such run must end with the diagnostic and exit status
// of its failure, never with a signal or a hang, and the result file must hold exactly the records
// delivered before the failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "expected_text.h"
#include "program.h"
#include "result_records.h"

namespace fault_test {
namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;

constexpr int kStudents = 3;
const std::string kGroup = e2e::padded_group_code("X1");
const std::string kAnswers = "X1\n3\n";
constexpr std::size_t kAllRecords = 2 * kStudents + 5;

// How the program's streams are connected. Each way calls the OS differently:
// a pipe is read byte by byte, a disk file in blocks at its shared position
// (first asked for) with the position set by a seek at the end, and
// replacement files are opened and closed by the program itself.
struct Scenario {
  const char* name;
  bool input_from_file;   // standard input is a disk file with a line to spare
  bool replaced_streams;  // FOR_PRINT and FOR_READ name files
};

const Scenario kScenarios[] = {
    {"pipes", false, false},
    {"input file", true, false},
    {"replaced streams", false, true},
};

struct Call {
  std::string kind;
  long ordinal = 0;
  long handle = -1;
  std::string detail;  // the name of an open, the size of a write
};

struct Trace {
  std::vector<Call> calls;
  long allocations = 0;
  std::string injected;                 // "<kind> <ordinal>", empty when nothing was injected
  std::vector<std::string> injections;  // the same for every plan that fired
};

Trace read_trace(const std::filesystem::path& path) {
  Trace trace;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Call call;
    fields >> call.kind;
    if (call.kind == "alloc") {
      fields >> trace.allocations;
    } else if (call.kind == "injected") {
      trace.injections.push_back(line.substr(std::strlen("injected ")));
      if (trace.injected.empty()) trace.injected = trace.injections.back();
    } else {
      fields >> call.ordinal >> call.handle;
      fields.get();
      std::getline(fields, call.detail);
      trace.calls.push_back(call);
    }
  }
  return trace;
}

// One run of examdraw_faulty. All runs of a scenario share one directory,
// emptied before each, so that every run resolves the same names.
struct FaultRun {
  std::filesystem::path dir;
  RunResult result;
  Trace trace;
  std::string file;  // the result file, empty when it does not exist
  bool file_exists = false;
};

std::filesystem::path input_path(const std::filesystem::path& dir) {
  return dir / "answers.txt";
}
std::filesystem::path console_path(const std::filesystem::path& dir) {
  return dir / "console.txt";
}

FaultRun run_faulty(const Scenario& scenario, const std::filesystem::path& dir,
                    const std::string& fault) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::filesystem::remove(entry.path());
  }
  FaultRun run;
  run.dir = dir;
  e2e::write_file(input_path(run.dir), kAnswers + "spare line\n");
  RunOptions options;
  options.directory = run.dir;
  options.timeout_seconds = 30;
  options.unset = {"FOR_PRINT",
                   "FOR_READ",
                   "FORT0",
                   "FOR_DIAGNOSTIC_LOG_FILE",
                   "FOR_DISABLE_DIAGNOSTIC_DISPLAY",
                   "FOR_IGNORE_EXCEPTIONS",
                   "EXAMDRAW_FAULT"};
  options.environment = {{"EXAMDRAW_FAULT_TRACE", (run.dir / "trace.txt").string()}};
  if (!fault.empty()) options.environment.push_back({"EXAMDRAW_FAULT", fault});
  if (scenario.replaced_streams) {
    options.environment.push_back({"FOR_PRINT", console_path(run.dir).string()});
    options.environment.push_back({"FOR_READ", input_path(run.dir).string()});
  } else if (scenario.input_from_file) {
    options.input_file = input_path(run.dir);
  } else {
    options.input = kAnswers;
  }
  run.result = e2e::run_program(options);
  run.trace = read_trace(run.dir / "trace.txt");
  const std::filesystem::path file = run.dir / e2e::result_file_name("X1");
  run.file_exists = std::filesystem::exists(file);
  if (run.file_exists) run.file = e2e::read_file(file);
  return run;
}

// The stream a handle of the normal run belongs to: its unit and name.
struct StreamOf {
  int unit = 0;
  std::string name;
};

class NormalRun {
 public:
  NormalRun(const Scenario& scenario, const std::filesystem::path& dir)
      : scenario_(scenario), run_(run_faulty(scenario, dir, "")) {
    for (const Call& call : run_.trace.calls) {
      if (call.kind == "open" && call.handle >= 0) opened_[call.handle] = call.detail;
    }
  }

  // Diagnostics show the absolute form of a name that was opened relative to
  // the run's folder.
  std::string shown_name(const std::string& opened) const {
    if (opened.empty() || opened.front() == '/') return opened;
    return (run_.dir / opened).string();
  }

  const FaultRun& run() const { return run_; }
  const Scenario& scenario() const { return scenario_; }

  long count(const std::string& kind) const {
    long n = 0;
    for (const Call& call : run_.trace.calls) n += call.kind == kind;
    return n;
  }

  // Where the Nth call of the kind happened in the run, as an index of calls.
  std::size_t position(const std::string& kind, long ordinal) const {
    for (std::size_t i = 0; i < run_.trace.calls.size(); ++i) {
      const Call& call = run_.trace.calls[i];
      if (call.kind == kind && call.ordinal == ordinal) return i;
    }
    return run_.trace.calls.size();
  }

  const Call& call(const std::string& kind, long ordinal) const {
    return run_.trace.calls.at(position(kind, ordinal));
  }

  StreamOf stream_of(long handle, const std::string& open_name = "") const {
    const auto found = opened_.find(handle);
    const std::string name = !open_name.empty()       ? shown_name(open_name)
                             : found != opened_.end() ? shown_name(found->second)
                             : handle == 0            ? "CONIN$"
                                                      : "CONOUT$";
    if (handle == 0 || name.ends_with("answers.txt")) return {e2e::kConsoleInputUnit, name};
    if (handle == 1 || name.ends_with("console.txt")) return {e2e::kConsoleOutputUnit, name};
    return {e2e::kResultFileUnit, name};
  }

  // Records the run had delivered to the result file before the given call.
  std::size_t records_before(std::size_t position) const {
    std::size_t records = 0;
    for (std::size_t i = 0; i < position && i < run_.trace.calls.size(); ++i) {
      const Call& call = run_.trace.calls[i];
      records += call.kind == "write" && stream_of(call.handle).unit == e2e::kResultFileUnit;
    }
    return records;
  }

  // Whether the result file had been opened before the given call.
  bool file_opened_before(std::size_t position) const {
    for (std::size_t i = 0; i < position && i < run_.trace.calls.size(); ++i) {
      const Call& call = run_.trace.calls[i];
      if (call.kind == "open" && stream_of(call.handle, call.detail).unit == e2e::kResultFileUnit)
        return true;
    }
    return false;
  }

 private:
  Scenario scenario_;
  FaultRun run_;
  std::map<long, std::string> opened_;
};

// The severe line of a failure of the stream, as the diagnostic names it.
std::string failure_line(int number, const std::string& what, const StreamOf& stream) {
  return e2e::stream_failure_line(number, what, stream.unit, stream.name);
}

// What a run must show: its exit status, the start of its standard error, and
// how many records the result file holds (none when it must not exist).
struct Expected {
  int status = 0;
  std::string err_head;
  std::size_t records = 0;
  bool file_may_exist = true;
  std::string err_also;  // a later line of standard error, if any
};

std::string describe(const std::string& fault, const FaultRun& run) {
  return "fault " + fault + ": status " + std::to_string(run.result.status) + ", signal " +
         std::to_string(run.result.signal) + ", stderr:\n" + run.result.err;
}

void check_run(const std::string& fault, const FaultRun& run, const Expected& expected) {
  ASSERT_TRUE(run.result.exited) << describe(fault, run);
  EXPECT_EQ(run.trace.injected.empty(), false) << "the fault never fired: " << fault;
  EXPECT_EQ(run.result.status, expected.status) << describe(fault, run);
  if (expected.status == 0) {
    EXPECT_EQ(run.result.err, "") << describe(fault, run);
  } else {
    EXPECT_EQ(run.result.err.substr(0, expected.err_head.size()), expected.err_head)
        << describe(fault, run);
    EXPECT_NE(run.result.err.find(expected.err_also), std::string::npos) << describe(fault, run);
  }
  if (!expected.file_may_exist) {
    EXPECT_FALSE(run.file_exists) << describe(fault, run);
    return;
  }
  const e2e::RecordsRead read = e2e::read_result_records(run.file, kGroup, kStudents);
  EXPECT_TRUE(read.valid) << read.problem << "\n" << describe(fault, run);
  EXPECT_EQ(read.whole, expected.records) << describe(fault, run);
  EXPECT_EQ(run.file.size(), e2e::result_records_size(expected.records, kStudents))
      << describe(fault, run);
}

// The expected ending of a run whose Nth call of `kind` fails with `code`.
Expected expected_for(const NormalRun& normal, const std::string& kind, long ordinal, int code,
                      bool lasting) {
  const std::size_t at = normal.position(kind, ordinal);
  const Call& call = normal.call(kind, ordinal);
  const StreamOf stream = normal.stream_of(call.handle, kind == "open" ? call.detail : "");
  Expected expected;
  expected.records = normal.records_before(at);
  expected.file_may_exist =
      normal.file_opened_before(at) || (kind == "open" && stream.unit == e2e::kResultFileUnit);
  if (kind == "write" || kind == "truncate") {
    expected.status = 38;
    expected.err_head = e2e::os_error_line(code) + failure_line(38, "error during write", stream);
  } else if (kind == "close" || kind == "seek") {
    // Only the run's own steps report the OS error: its close of the result
    // file, and the give-back of console input's read-ahead after the answers
    // (the only seek). The closes of the termination sequence report the bare
    // CLOSE error.
    expected.status = 28;
    const bool own_step = kind == "seek" || stream.unit == e2e::kResultFileUnit;
    expected.err_head =
        (own_step ? e2e::os_error_line(code) : "") + failure_line(28, "CLOSE error", stream);
  } else if (kind == "same_file") {
    // The result file is open, and still empty: nothing was written to it.
    expected.status = 30;
    expected.err_head = e2e::os_error_line(code) + failure_line(30, "open failure", stream);
  } else if (kind == "read") {
    expected.status = 39;
    expected.err_head = e2e::os_error_line(code) + failure_line(39, "error during read", stream);
    // A pipe is read byte by byte: a failure inside a line leaves that line's
    // first bytes held, but they were never read ahead, so the close does not
    // try to give them back and the read failure stays the run's ending.
  } else if (kind == "open") {
    const auto ending = [&expected](int status, const std::string& err_head,
                                    std::size_t records = 0) {
      expected.status = status;
      expected.err_head = err_head;
      expected.records = records;
    };
    switch (code) {
      case ENOENT:
        ending(29, failure_line(29, "file not found", stream));
        break;
      case EACCES:
      case EROFS:
        if (lasting) {
          ending(9, failure_line(9, "permission to access file denied", stream));
        } else if (stream.unit == -4) {
          // Read-only is all console input needs: the run goes on.
          ending(0, "", kAllRecords);
        } else {
          // Opened by the read-only fallback; the first write is refused.
          ending(47, failure_line(47, "write to READONLY file", stream));
        }
        break;
      case ENXIO:
        ending(42, failure_line(42, "no such device", stream));
        break;
      case ENAMETOOLONG:
        ending(43, failure_line(43, "file name specification error", stream));
        break;
      case EMFILE:
        ending(30, failure_line(30, "open failure", stream));
        break;
      default:
        ending(30, e2e::os_error_line(code) + failure_line(30, "open failure", stream));
        break;
    }
    expected.file_may_exist = expected.status == 0 || normal.file_opened_before(at) ||
                              stream.unit == e2e::kResultFileUnit;
  }
  return expected;
}

struct KindCase {
  const char* kind;
  std::vector<int> codes;  // each fault point is tried with every code
  bool lasting = false;    // the failure goes on for every later call of the kind
};

void PrintTo(const KindCase& c, std::ostream* out) {
  *out << c.kind << (c.lasting ? " lasting" : "");
}

std::string fault_text(const KindCase& c, long ordinal, int code) {
  return std::string(c.kind) + ":" + std::to_string(ordinal) + ":" + std::to_string(code) +
         (c.lasting ? ":lasting" : "");
}

class EveryCallOfAKind : public ::testing::TestWithParam<KindCase> {
 protected:
  void SetUp() override {
    if (std::getenv("EXAMDRAW_UNDER_TEST") != nullptr || !e2e::runs_natively()) {
      GTEST_SKIP() << "fault injection runs the native examdraw_faulty build only";
    }
  }
};

TEST_P(EveryCallOfAKind, EndsWithItsDiagnosticAndKeepsTheDeliveredRecords) {
  const KindCase& c = GetParam();
  long points = 0;
  std::string per_scenario;
  for (const Scenario& scenario : kScenarios) {
    const TempDir dir;
    const NormalRun normal(scenario, dir.path());
    ASSERT_TRUE(normal.run().result.exited && normal.run().result.status == 0)
        << scenario.name << ": the run without faults failed:\n"
        << normal.run().result.err;
    ASSERT_EQ(normal.run().file.size(), e2e::result_records_size(kAllRecords, kStudents));
    const long count = normal.count(c.kind);
    for (long ordinal = 1; ordinal <= count; ++ordinal) {
      for (const int code : c.codes) {
        const std::string fault = fault_text(c, ordinal, code);
        SCOPED_TRACE(std::string(scenario.name) + ", " + fault);
        const FaultRun run = run_faulty(scenario, dir.path(), fault);
        check_run(fault, run, expected_for(normal, c.kind, ordinal, code, c.lasting));
        ++points;
      }
    }
    per_scenario += std::string(per_scenario.empty() ? "" : ", ") + scenario.name + " " +
                    std::to_string(count * static_cast<long>(c.codes.size()));
  }
  RecordProperty("fault_points", static_cast<int>(points));
  std::cout << "fault points exercised for " << c.kind << (c.lasting ? " (lasting)" : "") << ": "
            << points << " (" << per_scenario << ")\n";
  EXPECT_GT(points, 0) << "no " << c.kind << " happens in any run: nothing was exercised";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, EveryCallOfAKind,
    ::testing::Values(
        KindCase{"open", {ENOENT, EACCES, ENXIO, ENAMETOOLONG, EMFILE, ENOSPC, EAGAIN}, false},
        KindCase{"open", {EACCES, EROFS}, true}, KindCase{"write", {ENOSPC, EPIPE}, false},
        KindCase{"truncate", {EIO}, false}, KindCase{"close", {EIO}, false},
        KindCase{"seek", {ESPIPE}, false}, KindCase{"read", {EIO}, false},
        KindCase{"same_file", {EBUSY}, false}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
      return std::string(info.param.kind) + (info.param.lasting ? "_lasting" : "");
    });

// Closes that fail together. A failure ends the run while the result file is
// open, and from then on every close fails, console output's file (FOR_PRINT)
// included. The ending closes the result file first, since it holds the
// table: its close is the failure reported, and the walk stops there.
TEST(CloseFailuresTogether, ResultFileIsClosedFirstAndReported) {
  if (std::getenv("EXAMDRAW_UNDER_TEST") != nullptr || !e2e::runs_natively()) {
    GTEST_SKIP() << "fault injection runs the native examdraw_faulty build only";
  }
  const Scenario& scenario = kScenarios[2];
  ASSERT_TRUE(scenario.replaced_streams);
  const TempDir dir;
  const NormalRun normal(scenario, dir.path());
  ASSERT_EQ(normal.run().result.status, 0) << normal.run().result.err;
  // The first call of the kind on the result file: its truncation (the first
  // record cuts older content) and its first write each end the run with
  // the file open.
  const auto first_on_result_file = [&normal](const std::string& kind) {
    for (const Call& call : normal.run().trace.calls) {
      if (call.kind == kind && normal.stream_of(call.handle).unit == e2e::kResultFileUnit) {
        return call.ordinal;
      }
    }
    return 0L;
  };
  struct Case {
    const char* what;
    const char* kind;
    long ordinal;
    int code;
  };
  const Case cases[] = {
      {"the first write of the table fails", "write", first_on_result_file("write"), ENOSPC},
      {"the cut of older content fails", "truncate", first_on_result_file("truncate"), EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.ordinal, 0) << "no such call in the normal run";
    const std::size_t at = normal.position(c.kind, c.ordinal);
    const StreamOf result = normal.stream_of(normal.call(c.kind, c.ordinal).handle);
    ASSERT_EQ(result.unit, e2e::kResultFileUnit);
    long closes_before = 0;
    for (std::size_t i = 0; i < at; ++i)
      closes_before += normal.run().trace.calls[i].kind == "close";
    const std::string first_close = "close " + std::to_string(closes_before + 1);
    const std::string fault =
        std::string(c.kind) + ":" + std::to_string(c.ordinal) + ":" + std::to_string(c.code) +
        ",close:" + std::to_string(closes_before + 1) + ":" + std::to_string(EIO) + ":lasting";
    const FaultRun run = run_faulty(scenario, dir.path(), fault);
    ASSERT_TRUE(run.result.exited) << describe(fault, run);
    ASSERT_EQ(run.trace.injections.size(), 2u) << describe(fault, run);
    EXPECT_EQ(run.trace.injections[1], first_close) << describe(fault, run);
    const std::string failure =
        e2e::os_error_line(c.code) + failure_line(38, "error during write", result);
    EXPECT_EQ(run.result.err.substr(0, failure.size()), failure) << describe(fault, run);
    // The ending's close reports the bare CLOSE error.
    EXPECT_NE(run.result.err.find(failure_line(28, "CLOSE error", result)), std::string::npos)
        << describe(fault, run);
    EXPECT_EQ(run.result.err.find("CLOSE error, unit " + std::to_string(e2e::kConsoleOutputUnit)),
              std::string::npos)
        << describe(fault, run);
    EXPECT_EQ(run.result.status, 28) << describe(fault, run);
    const e2e::RecordsRead read = e2e::read_result_records(run.file, kGroup, kStudents);
    EXPECT_TRUE(read.valid) << read.problem << "\n" << describe(fault, run);
    EXPECT_EQ(read.whole, normal.records_before(at)) << describe(fault, run);
  }
}

// The wait for a pipe's reader happens only when the result file is a FIFO,
// which no scenario above has: its one call, failed as a reader gone with the
// table unread, ends the run with error 38 after every record was written.
TEST(ResultFileInAFifo, ReaderGoneEndsWithAWriteFailure) {
  if (std::getenv("EXAMDRAW_UNDER_TEST") != nullptr || !e2e::runs_natively()) {
    GTEST_SKIP() << "fault injection runs the native examdraw_faulty build only";
  }
  const TempDir dir;
  const std::filesystem::path fifo = dir / e2e::result_file_name("X1");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader from the start, so that the run's open does not wait.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunOptions options;
  options.input = kAnswers;
  options.directory = dir.path();
  options.timeout_seconds = 30;
  options.environment = {{"EXAMDRAW_FAULT", "unread:1:" + std::to_string(EPIPE)},
                         {"EXAMDRAW_FAULT_TRACE", (dir / "trace.txt").string()},
                         {"FOR_DISABLE_STACK_TRACE", "1"}};
  options.unset = {"FOR_PRINT", "FOR_READ", "FORT0", "FOR_DIAGNOSTIC_LOG_FILE"};
  const RunResult run = e2e::run_program(options);
  std::string table;
  char buffer[4096];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) {
    table.append(buffer, static_cast<std::size_t>(n));
  }
  close(reader);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 38);
  EXPECT_EQ(run.err,
            e2e::os_error_line(EPIPE) +
                failure_line(38, "error during write", {e2e::kResultFileUnit, fifo.string()}));
  EXPECT_EQ(read_trace(dir / "trace.txt").injected, "unread 1");
  EXPECT_EQ(table.size(), e2e::result_records_size(kAllRecords, kStudents));
}

// Memory: the Nth allocation after start-up fails (or, lasting, every one from
// the Nth on, so that building the diagnostic itself finds no memory).
class EveryAllocation : public EveryCallOfAKind {};

TEST_P(EveryAllocation, EndsWithAMemoryDiagnosticNeverASignal) {
  const bool lasting = GetParam().lasting;
  long points = 0;
  std::map<int, long> endings;  // exit status -> runs
  for (const Scenario& scenario : kScenarios) {
    const TempDir dir;
    const NormalRun normal(scenario, dir.path());
    ASSERT_EQ(normal.run().result.status, 0) << normal.run().result.err;
    const long count = normal.run().trace.allocations;
    for (long ordinal = 1; ordinal <= count; ++ordinal) {
      const std::string fault = fault_text(GetParam(), ordinal, 0);
      SCOPED_TRACE(std::string(scenario.name) + ", " + fault);
      const FaultRun run = run_faulty(scenario, dir.path(), fault);
      ++points;
      ASSERT_TRUE(run.result.exited) << describe(fault, run);
      EXPECT_FALSE(run.trace.injected.empty()) << "the fault never fired: " << fault;
      ++endings[run.result.status];
      const e2e::RecordsRead read = e2e::read_result_records(run.file, kGroup, kStudents);
      EXPECT_TRUE(read.valid) << read.problem << "\n" << describe(fault, run);
      if (run.result.status == 0) {
        // The program did without that allocation.
        EXPECT_EQ(run.result.err, "") << describe(fault, run);
        EXPECT_EQ(read.whole, kAllRecords) << describe(fault, run);
        continue;
      }
      const StreamOf input{e2e::kConsoleInputUnit,
                           scenario.replaced_streams ? input_path(run.dir).string() : "CONIN$"};
      const std::string memory = e2e::severe_line(41, "insufficient virtual memory");
      const std::string line_buffer = failure_line(22, "input record too long", input);
      if (lasting) {
        // Not even the diagnostic's buffer can be had: the error number at least.
        EXPECT_TRUE(run.result.status == 41 || run.result.status == 22) << describe(fault, run);
        EXPECT_NE(run.result.err.find(std::to_string(run.result.status)), std::string::npos)
            << describe(fault, run);
      } else if (run.result.status == 22) {
        EXPECT_EQ(run.result.err.substr(0, line_buffer.size()), line_buffer)
            << describe(fault, run);
      } else {
        EXPECT_EQ(run.result.status, 41) << describe(fault, run);
        EXPECT_EQ(run.result.err.substr(0, memory.size()), memory) << describe(fault, run);
      }
    }
  }
  RecordProperty("fault_points", static_cast<int>(points));
  std::cout << "fault points exercised for alloc" << (lasting ? " (lasting)" : "") << ": " << points
            << " (exit status";
  const char* separator = " ";
  for (const auto& [status, runs] : endings) {
    std::cout << separator << status << " in " << runs << " runs";
    separator = ", ";
  }
  std::cout << ")\n";
  EXPECT_GT(points, 0);
}

INSTANTIATE_TEST_SUITE_P(Memory, EveryAllocation,
                         ::testing::Values(KindCase{"alloc", {0}, false},
                                           KindCase{"alloc", {0}, true}),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           return std::string(info.param.lasting ? "lasting" : "single");
                         });

}  // namespace
}  // namespace fault_test
