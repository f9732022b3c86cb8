#include "error_explanations.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace explanations {
namespace {

std::string with_lf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    out += text[at];
  }
  return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "@ <number or other> <ro or en>": the key and the language.
std::optional<std::pair<std::string, Language>> entry_line(std::string_view line) {
  if (!line.starts_with("@ ")) return std::nullopt;
  line.remove_prefix(2);
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view key = line.substr(0, space);
  const std::string_view language = line.substr(space + 1);
  if (key != "other" && !all_digits(key)) return std::nullopt;
  if (language == "ro") return std::pair{std::string(key), Language::ro};
  if (language == "en") return std::pair{std::string(key), Language::en};
  return std::nullopt;
}

std::string_view language_name(Language language) {
  return language == Language::ro ? "ro" : "en";
}

}  // namespace

std::vector<Entry> read_table(std::string_view table) {
  struct Building {
    Entry entry;
    bool has_ro = false, has_en = false;
  };
  std::vector<Building> building;
  std::string* current = nullptr;
  const std::string text = with_lf_line_ends(table);
  for (const std::string_view line : lines_of(text)) {
    if (line.starts_with('#')) continue;
    if (const auto found = entry_line(line)) {
      const std::string& key = found->first;
      const Language language = found->second;
      auto it = std::find_if(building.begin(), building.end(),
                             [&](const Building& b) { return b.entry.key == key; });
      if (it == building.end()) {
        building.push_back({Entry{key, {}, {}}});
        it = building.end() - 1;
      }
      bool& seen = language == Language::ro ? it->has_ro : it->has_en;
      if (seen) throw TableError(std::string(line) + " appears twice");
      seen = true;
      current = language == Language::ro ? &it->entry.ro : &it->entry.en;
    } else if (line.starts_with('@')) {
      throw TableError("not an entry line: " + std::string(line));
    } else if (current != nullptr) {
      current->append(line);
      current->push_back('\n');
    } else if (!line.empty()) {
      throw TableError("text before the first entry: " + std::string(line));
    }
  }
  std::vector<Entry> entries;
  for (Building& b : building) {
    for (const Language language : {Language::ro, Language::en}) {
      if (!(language == Language::ro ? b.has_ro : b.has_en))
        throw TableError("error " + b.entry.key + " has no " +
                         std::string(language_name(language)) + " text");
    }
    for (std::string* text : {&b.entry.ro, &b.entry.en}) {
      while (!text->empty() && text->back() == '\n') text->pop_back();
    }
    entries.push_back(std::move(b.entry));
  }
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.key == "other"; }))
    throw TableError("no entry for any other number (@ other ro, @ other en)");
  return entries;
}

std::string guide_block(const std::vector<Entry>& table, Language language) {
  std::string block;
  for (const Entry& entry : table) {
    // An empty text adds no paragraph of its own at the start, but keeps its
    // blank line after one.
    if (!block.empty()) block += "\n\n";
    block += entry.text(language);
  }
  return block;
}

bool find_guide_span(std::string_view guide, const std::vector<Entry>& table, Language language,
                     Span& span) {
  if (table.empty()) return false;
  const std::string_view first = table.front().text(language);
  const std::string word(first.substr(0, first.find_first_of(' ')));
  const std::string opening = "\n\n" + word + ' ';
  for (std::size_t at = guide.find(opening); at != std::string_view::npos;
       at = guide.find(opening, at + 1)) {
    const std::size_t digit = at + opening.size();
    if (digit < guide.size() && guide[digit] >= '0' && guide[digit] <= '9') {
      span.begin = at + 2;
      const std::size_t next = guide.find("\n## ", span.begin);
      span.end = next == std::string_view::npos ? guide.size() : next;
      return true;
    }
  }
  return false;
}

std::string rewrite_guide(std::string_view guide, const std::vector<Entry>& table,
                          Language language) {
  Span span;
  if (!find_guide_span(guide, table, language, span))
    throw TableError("no error paragraphs found to replace");
  std::string out(guide.substr(0, span.begin));
  out += guide_block(table, language);
  out += '\n';
  out += guide.substr(span.end);
  return out;
}

bool guide_follows(std::string_view guide, const std::vector<Entry>& table, Language language) {
  return guide.find('\n' + guide_block(table, language) + '\n') != std::string_view::npos;
}

std::string echo_line(std::string_view text) {
  std::string escaped = "echo ";
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '%') {
      escaped += '%';
    } else if (!quoted && (c == '&' || c == '|' || c == '<' || c == '>' || c == '^')) {
      escaped += '^';
    }
    escaped += c;
  }
  return escaped;
}

std::string ascii_text(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kPlain[] = {
      {"ă", "a"}, {"â", "a"}, {"î", "i"},  {"ș", "s"}, {"ş", "s"}, {"ț", "t"},
      {"ţ", "t"}, {"Ă", "A"}, {"Â", "A"},  {"Î", "I"}, {"Ș", "S"}, {"Ş", "S"},
      {"Ț", "T"}, {"Ţ", "T"}, {"„", "\""}, {"”", "\""}};
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto* plain = std::find_if(std::begin(kPlain), std::end(kPlain), [&](const auto& pair) {
      return text.substr(at).starts_with(pair.first);
    });
    if (plain != std::end(kPlain)) {
      out += plain->second;
      at += plain->first.size();
      continue;
    }
    const char c = text[at];
    if (c != '\t' && c != '\n' && (c < ' ' || c > '~'))
      throw TableError("a character the launcher cannot show in: " + std::string(text));
    out += c;
    ++at;
  }
  return out;
}

std::string launcher_part(const std::vector<Entry>& table) {
  std::string part(kLauncherMarker);
  part += "\nrem tools/error_explanations.cpp: change the table, not these lines.\n";
  part += ":explain\n";
  for (const Entry& entry : table) {
    if (entry.key != "other")
      part += "if \"%~1\"==\"" + entry.key + "\" goto explain_" + entry.key + '\n';
  }
  part += "goto explain_other\n";
  for (const Entry& entry : table) {
    part += ":explain_" + entry.key + '\n';
    for (const Language language : {Language::ro, Language::en}) {
      if (language == Language::en) part += "echo/\n";
      const std::string_view text = entry.text(language);
      if (text.empty()) continue;
      for (const std::string_view line : lines_of(text)) {
        // "echo " alone would print the echo setting, not an empty line.
        if (line.empty())
          throw TableError("error " + entry.key + "'s " + std::string(language_name(language)) +
                           " text has an empty line, which the launcher cannot show");
        part += echo_line(ascii_text(line)) + '\n';
      }
    }
    part += "exit /b 0\n";
  }
  return part;
}

namespace {

// The hand-written part of the launcher (LF line ends), up to its marker line.
std::string hand_written_part(const std::string& launcher) {
  const std::size_t at = launcher.find(std::string(kLauncherMarker) + '\n');
  if (at == std::string::npos) throw TableError("no line \"" + std::string(kLauncherMarker) + "\"");
  return launcher.substr(0, at);
}

}  // namespace

std::string rewrite_launcher(std::string_view launcher, const std::vector<Entry>& table) {
  const std::string whole = hand_written_part(with_lf_line_ends(launcher)) + launcher_part(table);
  std::string out;
  out.reserve(whole.size() + whole.size() / 16);
  for (const char c : whole) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool launcher_follows(std::string_view launcher, const std::vector<Entry>& table) {
  const std::string script = with_lf_line_ends(launcher);
  return script == hand_written_part(script) + launcher_part(table);
}

}  // namespace explanations
