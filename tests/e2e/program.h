// Runs the built program as a child process with real pipes and files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The program under test: EXAMDRAW_UNDER_TEST from the environment when set
// (for instance a Windows executable), otherwise the native build. When
// EXAMDRAW_LAUNCHER is set (for instance a path to wine), the program is
// started through it.
std::string program_path();
bool runs_natively();  // no launcher: POSIX-only checks make sense

struct RunOptions {
  std::string input;  // written to standard input, which is then closed
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::vector<std::string> unset;                                // removed
  std::filesystem::path directory;                               // working directory
  // Standard input from this file instead of a pipe (input is then ignored).
  std::optional<std::filesystem::path> input_file;
  int timeout_seconds = 60;
  // Address space the program may use, in bytes (0: no limit); POSIX only.
  std::uint64_t address_space_limit = 0;
};

struct RunResult {
  bool exited = false;  // false: ended by a signal (or killed on timeout)
  int status = -1;      // exit status when exited
  int signal = 0;       // the signal otherwise
  std::string out;      // standard output
  std::string err;      // standard error
};

RunResult run_program(const RunOptions& options);

// A fresh directory, removed with its content at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

// "Numere de ordine - Grupa " + the 6-character padded group code + ".rez"
std::string result_file_name(const std::string& group_code);

}  // namespace e2e
