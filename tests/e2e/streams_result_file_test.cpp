// The result file as a stream: created or replaced, its failures with their
// diagnostics, and whole records only whatever stops the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "expected_text.h"
#include "program.h"
#include "result_records.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(ResultFile, OlderContentIsReplacedWhole) {
  struct Case {
    const char* what;
    std::optional<std::string> older;
    const char* input;
    int rows;
    std::size_t size;
  };
  const Case cases[] = {
      {"no older file", std::nullopt, "R1\n3\n", 3, 88 + 29 * 3},
      {"older and longer", std::string(10000, 'x'), "R1\n3\n", 3, 88 + 29 * 3},
      {"older and shorter", std::string("short\r\n"), "R1\n40\n", 40, 88 + 29 * 40},
      {"older of one run more", std::string(88 + 29 * 5, 'y'), "R1\n0\n", 0, 88},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path file = dir / result_file_name("R1");
    if (c.older) write_file(file, *c.older);
    const RunResult run = run_program({.input = c.input, .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    const std::string content = read_file(file);
    EXPECT_EQ(content.size(), c.size) << c.what;
    EXPECT_TRUE(whole_records(content, padded_group_code("R1"), c.rows).has_value()) << c.what;
  }
}

// A group code in UTF-8 that does not fit its 6 bytes loses the character the
// cut would split, not half of it: the file name and the header hold whole
// characters, blank-filled like a shorter code.
TEST(ResultFile, GroupCodeInUtf8KeepsWholeCharacters) {
  if (program_kind() == ProgramKind::node)
    GTEST_SKIP() << node_lacks(NodeDifference::names_not_utf8);
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (UTF-8 file names)";
  struct Case {
    std::string typed;
    std::string stored;
  };
  const Case cases[] = {
      {"A\u0218\u021A\u01021", "A\u0218\u021A "},          // AȘȚĂ1 gives AȘȚ and a blank
      {"\u0102\u0102\u0102\u0102", "\u0102\u0102\u0102"},  // ĂĂĂĂ gives ĂĂĂ
      {"ABCDE\xC4\x82\xFF", "ABCDE\xC4"},                  // not UTF-8: by bytes, as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    const RunResult run = run_program({.input = c.typed + "\n3\n", .directory = dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string content = read_file(dir / result_file_name(c.stored));
    EXPECT_EQ(content.size(), 88u + 29 * 3);
    EXPECT_EQ(content.substr(0, 15), " GRUPA " + c.stored + "\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

// Holds a whole-file lock on the file, as another process using it would.
class LockedFile {
 public:
  explicit LockedFile(const fs::path& path) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    locked_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~LockedFile() {
    if (fd_ >= 0) close(fd_);
  }
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

TEST(ResultFile, FailuresEndTheRunWithTheirDiagnostic) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX conditions)";
  const std::string older = "older content\r\n";
  struct Case {
    const char* what;
    const char* input;
    std::function<void(const TempDir&)> setup;
    std::function<void(RunOptions&)> adjust;
    std::function<std::string(const std::string& dir)> expected_err;
    int status;
    // What must be left in the directory afterwards.
    std::function<void(const TempDir&)> check;
  };
  const auto absolute = [](const std::string& dir, const std::string& group) {
    return dir + "/" + result_file_name(group);
  };
  const auto nothing_created = [](const TempDir& dir) { EXPECT_TRUE(fs::is_empty(dir.path())); };
  const Case cases[] = {
      {"group code with a slash into a missing directory",
       "'d/x'\n3\n",
       {},
       {},
       [&](const std::string& dir) {
         return result_file_failure_line(29, "file not found", absolute(dir, "d/x"));
       },
       29,
       nothing_created},
      {"working directory removed: no absolute name",
       "W1\n3\n",
       {},
       [](RunOptions& o) { o.remove_directory = true; },
       [](const std::string&) {
         return result_file_failure_line(29, "file not found", result_file_name("W1"));
       },
       29,
       {}},
      {"a directory of that name",
       "D1\n3\n",
       [](const TempDir& dir) { fs::create_directory(dir / result_file_name("D1")); },
       {},
       [&](const std::string& dir) {
         return result_file_failure_line(9, "permission to access file denied",
                                         absolute(dir, "D1"));
       },
       9,
       [](const TempDir& dir) {
         EXPECT_TRUE(fs::is_directory(dir / result_file_name("D1")));
         EXPECT_TRUE(fs::is_empty(dir / result_file_name("D1")));
       }},
      {"null value: the group code keeps its six NULs",
       ",\n3\n",
       {},
       {},
       [](const std::string& dir) {
         return result_file_failure_line(43, "file name specification error",
                                         dir + "/Numere de ordine - Grupa ");
       },
       43,
       nothing_created},
      {"slash: the group code keeps its six NULs",
       "/\n3\n",
       {},
       {},
       [](const std::string& dir) {
         return result_file_failure_line(43, "file name specification error",
                                         dir + "/Numere de ordine - Grupa ");
       },
       43,
       nothing_created},
      {"past the file-size limit inside a row",
       "F1\n3\n",
       {},
       [](RunOptions& o) { o.file_size_limit = 100; },
       [&](const std::string& dir) {
         return os_error_line(EFBIG) +
                result_file_failure_line(38, "error during write", absolute(dir, "F1"));
       },
       38,
       [](const TempDir& dir) {
         // 94 bytes are six whole records; the seventh, cut by the limit, is taken back.
         const std::string content = read_file(dir / result_file_name("F1"));
         EXPECT_EQ(content.size(), 94u);
         EXPECT_EQ(whole_records(content, padded_group_code("F1"), 3),
                   std::optional<std::size_t>(6));
       }},
      {"no room for the first record: older content kept", "F2\n3\n",
       [&](const TempDir& dir) { write_file(dir / result_file_name("F2"), older); },
       [](RunOptions& o) { o.file_size_limit = 0; },
       [&](const std::string& dir) {
         return os_error_line(EFBIG) +
                result_file_failure_line(38, "error during write", absolute(dir, "F2"));
       },
       38, [&](const TempDir& dir) { EXPECT_EQ(read_file(dir / result_file_name("F2")), older); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.setup) c.setup(dir);
    RunOptions options{.input = c.input, .directory = dir.path()};
    if (c.adjust) c.adjust(options);
    const RunResult run = run_program(options);
    const std::string expected = c.expected_err(dir.path().string());
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << c.what;
    EXPECT_TRUE(run.exited) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    // The console had both prompts: every failure here comes after the answers.
    EXPECT_EQ(run.out, kPrompts) << c.what;
    if (c.check) c.check(dir);
  }
}

TEST(ResultFile, HeldByAnotherProcessIsAnOpenFailure) {
  if (program_kind() == ProgramKind::node) GTEST_SKIP() << node_lacks(NodeDifference::file_locks);
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX locks)";
  TempDir dir;
  const fs::path file = dir / result_file_name("K1");
  const std::string older = "older content\r\n";
  write_file(file, older);
  const LockedFile held(file);
  ASSERT_TRUE(held.locked());
  const RunResult run = run_program({.input = "K1\n3\n", .directory = dir.path()});
  const std::string expected =
      os_error_line(EAGAIN) + result_file_failure_line(30, "open failure", file.string());
  EXPECT_EQ(run.err.substr(0, expected.size()), expected);
  EXPECT_EQ(run.status, 30);
  EXPECT_EQ(read_file(file), older);
}

// Programs that hold a file with a BSD lock (flock, as editors, sqlite or
// `flock(1)` do) hold it as firmly as those with a POSIX record lock.
TEST(ResultFile, HeldWithEitherKindOfLockIsAnOpenFailure) {
  if (program_kind() == ProgramKind::node) GTEST_SKIP() << node_lacks(NodeDifference::file_locks);
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX locks)";
  struct Case {
    const char* what;
    int (*lock)(int fd);
  };
  const Case cases[] = {
      {"flock, exclusive", [](int fd) { return flock(fd, LOCK_EX | LOCK_NB); }},
      {"flock, shared", [](int fd) { return flock(fd, LOCK_SH | LOCK_NB); }},
      {"process-owned record lock",
       [](int fd) {
         struct flock lock {};
         lock.l_type = F_RDLCK;
         lock.l_whence = SEEK_SET;
         return fcntl(fd, F_SETLK, &lock);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = dir / result_file_name("K2");
    const std::string older = "older content\r\n";
    write_file(file, older);
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(c.lock(fd), 0);
    const RunResult run = run_program({.input = "K2\n3\n", .directory = dir.path()});
    close(fd);
    const std::string expected =
        os_error_line(EAGAIN) + result_file_failure_line(30, "open failure", file.string());
    EXPECT_EQ(run.err.substr(0, expected.size()), expected);
    EXPECT_EQ(run.status, 30);
    EXPECT_EQ(read_file(file), older);
  }
}

// Standard output sent to the very file the table goes to: the table would be
// written over the prompts, or the prompts over the table. Opened for
// appending, the older table is kept whole.
TEST(ResultFile, StandardOutputOntoTheResultFileIsRefused) {
  if (program_kind() == ProgramKind::node) {
    GTEST_SKIP() << node_lacks(NodeDifference::output_onto_result_file);
  }
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX redirections)";
  struct Case {
    const char* what;
    OutputMode mode;
    bool hard_link;  // standard output reaches the file under another name
  };
  const Case cases[] = {
      {"> the result file", OutputMode::truncate, false},
      {">> the result file", OutputMode::append, false},
      {"1<> the result file", OutputMode::read_write, false},
      {">> a second name of the result file", OutputMode::append, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = dir / result_file_name("R1");
    const std::string older = "older table\r\n";
    write_file(file, older);
    fs::path output = file;
    if (c.hard_link) {
      output = dir / "console.txt";
      fs::create_hard_link(file, output);
    }
    const RunResult run = run_program({.input = "R1\n3\n",
                                       .directory = dir.path(),
                                       .output_file = output,
                                       .output_mode = c.mode});
    const std::string expected =
        os_error_line(EBUSY) + result_file_failure_line(30, "open failure", file.string());
    EXPECT_EQ(run.err.substr(0, expected.size()), expected);
    EXPECT_EQ(run.status, 30);
    const std::string content = read_file(file);
    // The prompts, and nothing of the table.
    EXPECT_EQ(content.find(" GRUPA "), std::string::npos) << content;
    if (c.mode == OutputMode::append) {
      EXPECT_EQ(content, older + kPrompts);
    }
  }
}

// A file that opens for reading only: by its mode bits, or for root (whom mode
// bits do not stop) by the immutable attribute.
bool make_read_only(const fs::path& path) {
  if (geteuid() != 0) return chmod(path.c_str(), 0444) == 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool made = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  close(fd);
  return made;
}

void make_writable(const fs::path& path) {
  chmod(path.c_str(), 0644);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  close(fd);
}

TEST(ResultFile, ReadOnlyFileTakesNothing) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX file modes)";
  TempDir dir;
  const fs::path file = dir / result_file_name("O1");
  const std::string older = "older content\r\n";
  write_file(file, older);
  if (!make_read_only(file)) {
    // CI runs as root on a file system with file attributes: there a file
    // that cannot be made read-only is a failure, not a reason to skip.
    if (every_tool_required()) {
      FAIL() << "cannot make a file read-only in " << dir.path()
             << " (as root: the file system refuses the immutable attribute)";
    }
    GTEST_SKIP() << "cannot make a file read-only here (running as root without the "
                    "immutable attribute)";
  }
  const RunResult run = run_program({.input = "O1\n3\n", .directory = dir.path()});
  make_writable(file);
  const std::string expected =
      result_file_failure_line(47, "write to READONLY file", file.string());
  EXPECT_EQ(run.err.substr(0, expected.size()), expected);
  EXPECT_EQ(run.status, 47);
  EXPECT_EQ(read_file(file), older);
}

// Whoever runs the program: root, whom mode bits do not stop, is refused a
// table that nobody may write, like everyone else.
TEST(ResultFile, FileWithoutWritePermissionIsKeptForEveryone) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX file modes)";
  for (const mode_t mode : {0444, 0400, 0555}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    const fs::path file = dir / result_file_name("O2");
    const std::string older = "older content\r\n";
    write_file(file, older);
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    const RunResult run = run_program({.input = "O2\n3\n", .directory = dir.path()});
    chmod(file.c_str(), 0644);
    const std::string expected =
        result_file_failure_line(47, "write to READONLY file", file.string());
    EXPECT_EQ(run.err.substr(0, expected.size()), expected);
    EXPECT_EQ(run.status, 47);
    EXPECT_EQ(read_file(file), older);
  }
  // One write bit is enough: a file its owner may write is replaced.
  TempDir dir;
  const fs::path file = dir / result_file_name("O3");
  write_file(file, "older content\r\n");
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  const RunResult run = run_program({.input = "O3\n3\n", .directory = dir.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(file).size(), 88u + 29 * 3);
}

// The rule reads the write bits of all three classes: a file that its group or
// anyone else may write is one somebody may write, and root replaces it. Only
// root gets that far with these modes; anyone else is stopped by the owner's
// bits before the rule is asked.
TEST(ResultFile, WriteBitOfAnyClassLetsRootReplaceTheFile) {
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX file modes)";
  if (geteuid() != 0) {
    // CI runs the tests as root.
    if (every_tool_required()) FAIL() << "needs root: only root opens these modes for writing";
    GTEST_SKIP() << "needs root: only root opens these modes for writing";
  }
  // The group's bit alone, anyone's alone, and each without any read bit.
  for (const mode_t mode : {0464, 0446, 0020, 0002, 0200}) {
    std::ostringstream octal;
    octal << "mode 0" << std::oct << mode;
    SCOPED_TRACE(octal.str());
    TempDir dir;
    const fs::path file = dir / result_file_name("O4");
    write_file(file, "older content\r\n");
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    const RunResult run = run_program({.input = "O4\n3\n", .directory = dir.path()});
    chmod(file.c_str(), 0644);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string content = read_file(file);
    EXPECT_EQ(content.size(), 88u + 29 * 3);
    EXPECT_TRUE(whole_records(content, padded_group_code("O4"), 3).has_value()) << content;
  }
}

TEST(ResultFile, ClosedStandardErrorNeverReceivesTheFile) {
  // With descriptor 2 closed, the file would get that number if nothing held it,
  // and the diagnostic of the failed write would land inside the file.
  if (!runs_natively()) GTEST_SKIP() << "needs the native program (POSIX descriptors)";
  TempDir dir;
  const RunResult normal =
      run_program({.input = "E1\n3\n", .directory = dir.path(), .closed_descriptors = {2}});
  EXPECT_EQ(normal.status, 0);
  EXPECT_EQ(whole_records(read_file(dir / result_file_name("E1")), padded_group_code("E1"), 3),
            std::optional<std::size_t>(11));

  const RunResult failed = run_program({.input = "E2\n3\n",
                                        .directory = dir.path(),
                                        .closed_descriptors = {2},
                                        .file_size_limit = 100});
  EXPECT_EQ(failed.status, 38);
  const std::string content = read_file(dir / result_file_name("E2"));
  EXPECT_EQ(content.size(), 94u);
  EXPECT_EQ(whole_records(content, padded_group_code("E2"), 3), std::optional<std::size_t>(6));
}

}  // namespace
}  // namespace e2e
