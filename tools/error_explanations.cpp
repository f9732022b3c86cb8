/*
 * Turns a plain-text table of error explanations into the texts other files carry, and checks
 * those files against it. read_table parses "@ <key> <ro|en>[ page]" lines and the text lines
 * under them into entries, refusing malformed, repeated or incomplete ones with TableError. Every
 * other function takes that vector as read-only input. From it come a paragraph block that
 * replaces a span of a guide, a generated tail for a batch launcher after its marker line, and a
 * JSON object of page texts. The *_follows functions compare a file with what the matching rewrite
 * would give, and page_faults collects problems in page texts instead of throwing.
 */
#include "error_explanations.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace explanations {
namespace {

// Only a CR that is directly followed by LF is dropped, so "a\r\nb" becomes "a\nb" while a lone
// "\r" is kept.
std::string with_lf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    out += text[at];
  }
  return out;
}

// The views point into text, so it must outlive them. A text ending in LF yields a final empty
// line, and empty text yields one empty line: "a\nb\n" gives {"a", "b", ""}.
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

// Empty text is refused, so "@  ro" (an empty key) is not an entry line.
bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct EntryLine {
  std::string key;
  Language language;
  bool page;
};

// "@ <number or other> <ro or en>", then " page" for the page's wording.
std::optional<EntryLine> entry_line(std::string_view line) {
  if (!line.starts_with("@ ")) return std::nullopt;
  line.remove_prefix(2);
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view key = line.substr(0, space);
  std::string_view language = line.substr(space + 1);
  // Worked example: "@ 179 ro page" splits into key "179" and "ro page", which loses its " page"
  // here. The blanks must be single, because "@ 179  ro" leaves " ro", which matches neither
  // language.
  const bool page = language.ends_with(" page");
  if (page) language.remove_suffix(5);
  // A refused line still starts with "@", so read_table reports it as not an entry line rather
  // than taking it as text.
  if (key != "other" && !all_digits(key)) return std::nullopt;
  if (language == "ro") return EntryLine{std::string(key), Language::ro, page};
  if (language == "en") return EntryLine{std::string(key), Language::en, page};
  return std::nullopt;
}

std::string_view language_name(Language language) {
  return language == Language::ro ? "ro" : "en";
}

}  // namespace

// Entries come out in the order in which their keys first appear. The lines of one key may be
// spread over the table, as long as no key, language and page combination repeats.
std::vector<Entry> read_table(std::string_view table) {
  struct Building {
    Entry entry;
    // Which texts were given: console ro, en, then page ro, en.
    std::array<bool, 4> given = {};
  };
  std::vector<Building> building;
  // current points into an element of building; it is set again at the end of every entry line,
  // after any push_back that may have moved the elements.
  std::string* current = nullptr;
  const std::string text = with_lf_line_ends(table);
  for (const std::string_view line : lines_of(text)) {
    // A line starting with "#" is skipped even between the text lines of an entry, so no text can
    // hold a line that begins with "#".
    if (line.starts_with('#')) continue;
    if (const auto found = entry_line(line)) {
      auto it = std::find_if(building.begin(), building.end(),
                             [&](const Building& b) { return b.entry.key == found->key; });
      if (it == building.end()) {
        building.push_back({Entry{found->key, {}, {}}});
        it = building.end() - 1;
      }
      // Worked example: "@ 7 en page" gives 2 + 1 = 3, which is page_en; the slot order matches
      // both given and texts below.
      const std::size_t which =
          (found->page ? 2U : 0U) + (found->language == Language::ro ? 0U : 1U);
      if (it->given[which]) throw TableError(std::string(line) + " appears twice");
      it->given[which] = true;
      Entry& entry = it->entry;
      std::string* const texts[] = {&entry.ro, &entry.en, &entry.page_ro, &entry.page_en};
      current = texts[which];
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
    const std::string& key = b.entry.key;
    // Both console texts are required, though either may end up empty; page texts are optional but
    // must come as a pair.
    for (const Language language : {Language::ro, Language::en}) {
      if (!b.given[language == Language::ro ? 0 : 1])
        throw TableError("error " + key + " has no " + std::string(language_name(language)) +
                         " text");
    }
    if (b.given[2] != b.given[3]) {
      const Language has = b.given[2] ? Language::ro : Language::en;
      const Language lacks = b.given[2] ? Language::en : Language::ro;
      throw TableError("error " + key + " has a " + std::string(language_name(has)) +
                       " page text but no " + std::string(language_name(lacks)) + " one");
    }
    // Only trailing LFs are removed, so leading blank lines and blank lines inside a text stay.
    for (std::string* text : {&b.entry.ro, &b.entry.en, &b.entry.page_ro, &b.entry.page_en}) {
      while (!text->empty() && text->back() == '\n') text->pop_back();
    }
    // This runs after trimming, so a page text made only of blank lines counts as empty.
    if (b.given[2] && (b.entry.page_ro.empty() || b.entry.page_en.empty()))
      throw TableError("error " + key + " has an empty page text");
    entries.push_back(std::move(b.entry));
  }
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.key == "other"; }))
    throw TableError("no entry for any other number (@ other ro, @ other en)");
  return entries;
}

// Worked example: texts "A" and "B" give "A\n\nB", with no LF at the end; rewrite_guide adds that.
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

// The first word of the first entry's text (the whole text if it has no blank), followed by a
// blank and a digit at the start of a paragraph, marks where the error paragraphs begin. If the
// first text begins "Error 12", the search is for "\n\nError " followed by a digit. The span ends
// at the LF before the next "## " heading, or at the end of the guide.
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
      // The span starts after the two LFs, so the blank line before the first error paragraph
      // stays in the kept prefix.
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
  // The tail after the span starts with the LF of "\n## ", so this LF leaves one blank line before
  // the next heading; at the end of the guide the result ends with a single LF.
  out += '\n';
  out += guide.substr(span.end);
  return out;
}

// The block only has to appear somewhere, whole and between LFs; its position in the guide is not
// checked.
bool guide_follows(std::string_view guide, const std::vector<Entry>& table, Language language) {
  return guide.find('\n' + guide_block(table, language) + '\n') != std::string_view::npos;
}

// Each '%' is doubled, even inside double quotes; &, |, <, > and ^ get a caret only outside them,
// and each '"' switches that state and is kept. Worked example: a & "b & c" 50% gives echo a ^& "b
// & c" 50%%.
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
    // A byte above 0x7F is negative where char is signed and above '~' where it is unsigned, so
    // either way it is refused unless it began a pair in kPlain.
    if (c != '\t' && c != '\n' && (c < ' ' || c > '~'))
      throw TableError("a character the launcher cannot show in: " + std::string(text));
    out += c;
    ++at;
  }
  return out;
}

// The generated part starts at the marker line. Under ":explain", the first batch argument, with
// its quotes removed by %~1, is compared as text with each key, so "0179" does not reach
// explain_179; anything unmatched goes to explain_other. Each label prints the ro text, an empty
// line and the en text, then ends with exit /b 0.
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
      // "echo/" prints an empty line; it is written even when the en text is empty.
      if (language == Language::en) part += "echo/\n";
      const std::string_view text = entry.text(language);
      // read_table allows an empty console text, and it adds no echo lines.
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
  // The marker must be followed by LF, which callers guarantee by normalizing line ends first.
  // Everything from the marker on is regenerated.
  const std::size_t at = launcher.find(std::string(kLauncherMarker) + '\n');
  if (at == std::string::npos) throw TableError("no line \"" + std::string(kLauncherMarker) + "\"");
  return launcher.substr(0, at);
}

}  // namespace

std::string rewrite_launcher(std::string_view launcher, const std::vector<Entry>& table) {
  const std::string whole = hand_written_part(with_lf_line_ends(launcher)) + launcher_part(table);
  std::string out;
  // The extra room guesses one line end per 16 bytes; more line ends only make the string grow.
  out.reserve(whole.size() + whole.size() / 16);
  for (const char c : whole) {
    // whole has only LF line ends here, so a CR before each LF gives CRLF throughout.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool launcher_follows(std::string_view launcher, const std::vector<Entry>& table) {
  const std::string script = with_lf_line_ends(launcher);
  // Comparing after normalizing lets a launcher with either LF or CRLF ends pass. A launcher
  // without the marker line throws rather than returning false.
  return script == hand_written_part(script) + launcher_part(table);
}

namespace {

// Only A to Z are lowered, so a word with an uppercase ASCII letter can never match lowered text.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The runtime's message that a console text quotes first: „…” in Romanian,
// "…" in English; empty when it quotes none.
std::string_view quoted_message(std::string_view text, Language language) {
  const std::string_view open = language == Language::ro ? "„" : "\"";
  const std::string_view close = language == Language::ro ? "”" : "\"";
  const std::size_t begin = text.find(open);
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find(close, begin + open.size());
  if (end == std::string_view::npos) return {};
  // The close is searched for after the open, since English uses the same mark for both. Worked
  // example: Run "x" now gives x; an open mark without a close gives empty.
  return text.substr(begin + open.size(), end - begin - open.size());
}

const Entry* entry_of(const std::vector<Entry>& table, std::string_view key) {
  const auto it =
      std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.key == key; });
  // The pointer is into table and stays valid only while table is not changed.
  return it == table.end() ? nullptr : &*it;
}

// A text's paragraphs, each with its lines joined by a blank.
std::vector<std::string> paragraphs_of(std::string_view text) {
  std::vector<std::string> paragraphs;
  std::string paragraph;
  for (const std::string_view line : lines_of(text)) {
    if (line.empty()) {
      if (!paragraph.empty()) paragraphs.push_back(std::move(paragraph));
      paragraph.clear();
      continue;
    }
    if (!paragraph.empty()) paragraph += ' ';
    paragraph += line;
  }
  if (!paragraph.empty()) paragraphs.push_back(std::move(paragraph));
  return paragraphs;
}

// A text as the page shows it, its paragraphs one after the other: a phrase
// parted at a line's end is whole again.
std::string reflowed(std::string_view text) {
  // Every paragraph, the last included, is followed by a blank: "a\nb\n\nc" gives "a b c ".
  std::string joined;
  for (const std::string& paragraph : paragraphs_of(text)) joined += paragraph + ' ';
  return joined;
}

// A JSON string that a <script> element can hold: no "<" to start "</script",
// and no character that HTML or JavaScript would read otherwise.
std::string json_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace

// Unlike page_json, it records a missing entry and goes on, so one call lists every problem.
std::vector<std::string> page_faults(const std::vector<Entry>& table) {
  std::vector<std::string> faults;
  for (const std::string_view key : kPageStatuses) {
    const Entry* entry = entry_of(table, key);
    if (entry == nullptr) {
      faults.push_back("error " + std::string(key) +
                       ": the page can end with it, but it has no entry");
      continue;
    }
    for (const Language language : {Language::ro, Language::en}) {
      const std::string where =
          "error " + entry->key + "'s " + std::string(language_name(language)) + " page text";
      const std::string text = reflowed(entry->page_text(language));
      const std::string lowered = ascii_lower(text);
      for (const std::string_view word : kConsoleOnlyWords) {
        if (lowered.find(word) != std::string::npos)
          faults.push_back(where + " says \"" + std::string(word) + "\", which is the console's");
      }
      const std::string console = reflowed(entry->text(language));
      // Both texts are reflowed, so a quoted message split over a line end in either one is still
      // found.
      const std::string_view message = quoted_message(console, language);
      // An empty message is skipped, because it would be found in any text.
      if (!message.empty() && text.find(message) != std::string::npos)
        faults.push_back(where + " quotes the runtime's \"" + std::string(message) + "\"");
      const std::string_view button = language == Language::ro ? kPageButtonRo : kPageButtonEn;
      if (text.find(button) == std::string::npos)
        faults.push_back(where + " does not name the button " + std::string(button));
    }
  }
  return faults;
}

// Members follow kPageStatuses, ro before en, each on its own line as "<key> <language>":
// [paragraphs]. Example: "7 ro": ["a b", "c"]. If kPageStatuses is empty the result is "{\n}\n".
std::string page_json(const std::vector<Entry>& table) {
  std::string json = "{";
  bool first = true;
  for (const std::string_view key : kPageStatuses) {
    const Entry* entry = entry_of(table, key);
    if (entry == nullptr)
      throw TableError("error " + std::string(key) + " has no entry for the page");
    for (const Language language : {Language::ro, Language::en}) {
      json += first ? "\n  " : ",\n  ";
      first = false;
      json += json_string(entry->key + ' ' + std::string(language_name(language))) + ": [";
      const std::vector<std::string> paragraphs = paragraphs_of(entry->page_text(language));
      for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) json += ", ";
        json += json_string(paragraphs[i]);
      }
      json += ']';
    }
  }
  return json + "\n}\n";
}

}  // namespace explanations
