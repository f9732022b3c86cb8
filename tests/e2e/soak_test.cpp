// 1,000 runs with seeded random answers, valid and malformed, and random
// counts up to 10^4. Every run must keep the program's properties: a valid
// answer gives a file of 88 + 29 N bytes holding a permutation of 1..N; a
// malformed one gives its diagnostic and status and no file; no run leaves
// anything else behind, and the harness leaks no descriptor.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "expected_text.h"
#include "program.h"
#include "result_records.h"

namespace e2e {
namespace {

constexpr int kRuns = 1000;
constexpr int kWorkers = 4;
constexpr std::uint32_t kSeed = 1988;

struct Answer {
  std::string input;
  int status = 0;          // the expected exit status
  std::string diagnostic;  // the expected first line of standard error
  std::string group;       // valid runs: the stored group code (6 characters)
  int students = 0;
};

std::string random_code(std::mt19937& random) {
  static const std::string kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> length(1, 9);
  std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
  std::string code(length(random), ' ');
  for (char& c : code) c = kLetters[letter(random)];
  return code;
}

Answer failing(const std::string& input, int status, const std::string& diagnostic) {
  Answer answer;
  answer.input = input;
  answer.status = status;
  answer.diagnostic = diagnostic;
  return answer;
}

// Answers whose outcome the rules fix beyond doubt.
Answer random_answer(std::mt19937& random) {
  const std::string code = random_code(random);
  const int n = std::uniform_int_distribution<int>(1, 10000)(random);
  const std::string count = std::to_string(n);
  Answer answer;
  switch (std::uniform_int_distribution<int>(0, 15)(random)) {
    case 0:  // a text where the count belongs
      answer = failing(code + "\nabc\n", 59,
                       console_input_failure_line(59, "list-directed I/O syntax error"));
      break;
    case 1:  // a number cut short by a letter
      answer = failing(code + "\n" + count + "x\n", 59,
                       console_input_failure_line(59, "list-directed I/O syntax error"));
      break;
    case 2:  // beyond 32 bits
      answer = failing(code + "\n2147483648\n", 64,
                       console_input_failure_line(64, "input conversion error"));
      break;
    case 3:  // a sign inside the number
      answer = failing(code + "\n" + count + "-3\n", 64,
                       console_input_failure_line(64, "input conversion error"));
      break;
    case 4: {  // the input ends before an answer
      const std::string inputs[] = {"", code + "\n", code + "\n\n   \n"};
      answer = failing(inputs[std::uniform_int_distribution<int>(0, 2)(random)], 24,
                       console_input_failure_line(24, "end-of-file during read"));
      break;
    }
    case 5:  // a table too large to size
      answer =
          failing(code + "\n1073741824\n", 179,
                  severe_line(179, "Cannot allocate array - overflow on array size calculation."));
      break;
    default: {  // a valid answer, spelled one of several accepted ways
      const std::string spellings[] = {count,         "  " + count,        "+" + count,
                                       "000" + count, count + " students", count + ",7"};
      const std::string spelled = spellings[std::uniform_int_distribution<int>(0, 5)(random)];
      answer.input = code + "\n" + spelled + "\n";
      answer.group = padded_group_code(code);
      answer.students = n;
      break;
    }
  }
  return answer;
}

std::set<std::string> entries_of(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Runs one answer and returns what was wrong, or an empty text.
std::string check_one(const Answer& answer) {
  TempDir dir;
  write_file(dir / "answers", answer.input);
  // Input from a file: concurrent runs must not hold each other's input pipe.
  const RunResult run = run_program({.directory = dir.path(), .input_file = dir / "answers"});
  const std::string shown = "input \"" + answer.input + "\": status " + std::to_string(run.status) +
                            ", stderr: " + run.err;
  if (!run.exited) return "ended by signal " + std::to_string(run.signal) + "; " + shown;
  if (run.status != answer.status) return "wrong status; " + shown;
  std::set<std::string> expected_entries = {"answers"};
  if (answer.status == 0) {
    if (!run.err.empty() || run.out.size() != kConsoleBytes) return "not a normal run; " + shown;
    const std::string name = result_file_name(answer.group);
    expected_entries.insert(name);
    const std::string file = read_file(dir / name);
    if (file.size() != 88u + 29u * static_cast<unsigned>(answer.students)) {
      return "file of " + std::to_string(file.size()) + " bytes; " + shown;
    }
    const RecordsRead read = read_result_records(file, answer.group, answer.students);
    if (!read.valid || read.whole != 2u * answer.students + 5) return read.problem + "; " + shown;
  } else if (run.err.substr(0, answer.diagnostic.size()) != answer.diagnostic) {
    return "wrong diagnostic; " + shown;
  }
  if (entries_of(dir.path()) != expected_entries) return "unexpected files left; " + shown;
  return "";
}

TEST(Soak, ThousandRunsKeepTheProperties) {
  if (!runs_natively()) GTEST_SKIP() << "descriptor counts and file listings are native checks";
  // Under an emulator each run costs it a start-up many times the program's
  // own: a fifth of the runs still meets every kind of answer many times,
  // and the thousand are run natively.
  int runs = kRuns;
  if (!cross_emulator().empty()) {
    runs = kRuns / 5;
    std::cout << "under " << cross_emulator() << ": " << runs << " runs instead of " << kRuns
              << " (each run starts the emulator)\n";
  }
  std::mt19937 random(kSeed);
  std::vector<Answer> answers;
  for (int i = 0; i < runs; ++i) answers.push_back(random_answer(random));

  const std::size_t descriptors_before = open_descriptors();
  std::vector<std::string> problems(answers.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < answers.size(); i = next++)
        problems[i] = check_one(answers[i]);
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(open_descriptors(), descriptors_before) << "descriptors leaked by the runs";

  int failed = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (problems[i].empty()) continue;
    if (++failed <= 10) ADD_FAILURE() << "run " << i << " (seed " << kSeed << "): " << problems[i];
  }
  EXPECT_EQ(failed, 0);
  const auto valid =
      std::count_if(answers.begin(), answers.end(), [](const Answer& a) { return a.status == 0; });
  std::cout << runs << " runs (seed " << kSeed << "): " << valid << " valid, " << runs - valid
            << " malformed\n";
}

}  // namespace
}  // namespace e2e
