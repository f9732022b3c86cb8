// Checks that the guides' error paragraphs, the Windows launcher's
// explanations and the page's (web/error_explanations.json) are what
// docs/error-explanations.txt gives, and that the page has its own words for
// every way its run can end, or rewrites them:
//   error_explanations <source folder>           check (status 1 on a difference)
//   error_explanations --write <source folder>   rewrite the guides, the launcher, the page's
// The test build makes it; `cmake --build build --target write_error_explanations`
// rewrites, ctest's Packaging.ErrorExplanationsFollowTheirTable checks.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "error_explanations.h"

namespace {

namespace fs = std::filesystem;
using explanations::Language;
using explanations::TableError;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TableError(path.string() + ": cannot be read");
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) throw TableError(path.string() + ": cannot be written");
}

struct Guide {
  fs::path path;
  Language language;
};

int run(bool write, const fs::path& root) {
  const fs::path table_path = root / "docs/error-explanations.txt";
  const fs::path launcher_path = root / "packaging/windows/examdraw-start.cmd";
  const Guide guides[] = {{root / "docs/ghid-profesor.md", Language::ro},
                          {root / "docs/teacher-guide.md", Language::en}};

  std::vector<explanations::Entry> table;
  try {
    table = explanations::read_table(read_file(table_path));
    explanations::launcher_part(table);  // what the launcher cannot show is the table's fault
    std::string faults;
    for (const std::string& fault : explanations::page_faults(table)) faults += "\n  " + fault;
    if (!faults.empty()) throw TableError("the page's texts:" + faults);
  } catch (const TableError& error) {
    throw TableError(table_path.string() + ": " + error.what());
  }

  std::string differences;
  std::vector<std::pair<fs::path, std::string>> rewritten;
  for (const Guide& guide : guides) {
    const std::string text = read_file(guide.path);
    try {
      if (write) {
        rewritten.emplace_back(guide.path,
                               explanations::rewrite_guide(text, table, guide.language));
      } else if (!explanations::guide_follows(text, table, guide.language)) {
        differences += "  " + guide.path.string() + ": the error section\n";
      }
    } catch (const TableError& error) {
      throw TableError(guide.path.string() + ": " + error.what());
    }
  }
  const std::string launcher = read_file(launcher_path);
  try {
    if (write) {
      rewritten.emplace_back(launcher_path, explanations::rewrite_launcher(launcher, table));
    } else if (!explanations::launcher_follows(launcher, table)) {
      differences += "  " + launcher_path.string() + ": the explanations at its end\n";
    }
  } catch (const TableError& error) {
    throw TableError(launcher_path.string() + ": " + error.what());
  }

  const fs::path page_path = root / "web/error_explanations.json";
  const std::string page = explanations::page_json(table);
  if (write) {
    rewritten.emplace_back(page_path, page);
  } else if (!fs::exists(page_path) || read_file(page_path) != page) {
    differences += "  " + page_path.string() + ": the page's explanations\n";
  }

  // Nothing is written unless every file could be made.
  for (const auto& [path, content] : rewritten) write_file(path, content);
  if (!differences.empty()) {
    std::cerr
        << "These differ from docs/error-explanations.txt:\n"
        << differences
        << "Rewrite them with: cmake --build <build folder> --target write_error_explanations\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool write = !args.empty() && args.front() == "--write";
  if (args.size() != (write ? 2U : 1U)) {
    std::cerr << "usage: error_explanations [--write] <source folder>\n";
    return 2;
  }
  try {
    return run(write, std::filesystem::path(args.back()));
  } catch (const std::exception& error) {
    std::cerr << "error_explanations: " << error.what() << '\n';
    return 1;
  }
}
