// The table of error explanations (docs/error-explanations.txt) and the texts
// made from it: the error paragraphs of both guides, the part of the Windows
// launcher that explains an error, and the page's explanations
// (web/error_explanations.json). A host tool of the repository; the program
// itself never reads the table.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace explanations {

// A fault in the table or in a file made from it, said as the tool reports it.
struct TableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Language { ro, en };

struct Entry {
  std::string key;  // an error number, or "other" for any number not listed
  std::string ro;   // the lines as the guide shows them, no final line end
  std::string en;
  // The page's own wording ("@ <key> <language> page"), where the console's
  // does not fit a page; empty when the console's serves.
  std::string page_ro = {};
  std::string page_en = {};
  const std::string& text(Language language) const { return language == Language::ro ? ro : en; }
  // What the page shows: its own wording, or else the console's.
  const std::string& page_text(Language language) const {
    const std::string& page = language == Language::ro ? page_ro : page_en;
    return page.empty() ? text(language) : page;
  }
};

// The entries in the order of their first "@ <key> <language>" line. Lines
// starting with # are comments wherever they are; CR LF line ends are read
// as LF; blank lines at the end of a text are not part of it. Throws
// TableError for a line starting with @ that is not an entry line, text before
// the first entry, an entry given twice, a key without one of its languages,
// a page wording in one language only or empty, or no "other" entry.
std::vector<Entry> read_table(std::string_view table);

// The guide's error paragraphs, one after the other, a blank line between.
std::string guide_block(const std::vector<Entry>& table, Language language);

// Where the error paragraphs stand in a guide: from the first paragraph that
// starts, after a blank line, with the first word of the table's first entry
// and a number, to the next section ("## ") or the end. None when absent.
struct Span {
  std::size_t begin = 0, end = 0;
};
bool find_guide_span(std::string_view guide, const std::vector<Entry>& table, Language language,
                     Span& span);

// The guide with its error paragraphs replaced by the table's.
std::string rewrite_guide(std::string_view guide, const std::vector<Entry>& table,
                          Language language);

// Whether the guide holds the table's paragraphs, as one block between lines.
bool guide_follows(std::string_view guide, const std::vector<Entry>& table, Language language);

// One line of text as a cmd.exe echo that prints it as it is: outside double
// quotes ^ & | < > get a caret, inside them nothing is special; a percent sign
// is doubled everywhere.
std::string echo_line(std::string_view text);

// The Romanian letters without their marks and the Romanian quotes as ASCII
// ones: cmd.exe reads the launcher in the console's code page. Throws
// TableError for any other character outside tab and printable ASCII.
std::string ascii_text(std::string_view text);

// The line that starts the launcher's written part; what is above it is
// written by hand.
inline constexpr std::string_view kLauncherMarker =
    "rem The lines below are written from docs/error-explanations.txt by";

// The launcher's written part, from its marker line to the end, LF line ends.
std::string launcher_part(const std::vector<Entry>& table);

// The launcher (CR LF or LF line ends) with its written part replaced by the
// table's, CR LF line ends throughout. Throws TableError without the marker.
std::string rewrite_launcher(std::string_view launcher, const std::vector<Entry>& table);

// Whether the launcher, read with LF line ends, ends with the table's part.
bool launcher_follows(std::string_view launcher, const std::vector<Entry>& table);

// Every way the page's run can end other than with a table: the keys of the
// table the page must explain, in both languages. The page's program reads
// the answers from the fields (24 end of the answers, 59 and 64 a count that
// is no number, 22 a line it has no memory for), refuses the count whose table
// it cannot hold (179) and the memory it cannot get (41), refuses a name that
// the browser would save otherwise (43; a slash included, so no 29), writes
// its file into the browser's memory, which only a refused memory fails (38),
// and is stopped by the page's Stop as by control-C (200). Its folder is its
// own and new at every run, and nothing else holds its files: 9, 28, 29, 30,
// 39, 42 and 47 cannot happen there. A trap, or anything else, is a fault of
// the program ("other").
inline constexpr std::string_view kPageStatuses[] = {"24", "59", "64", "22",  "179",
                                                     "41", "43", "38", "200", "other"};

// The page's button, as a page text names it to be pressed again.
inline constexpr std::string_view kPageButtonRo = "„Trageți la sorți”";
inline constexpr std::string_view kPageButtonEn = "\"Draw\"";

// What a page text must not say, wherever it comes from: the console's
// keys, its window and launcher, the guide's sections, a Windows folder, the
// console's "start again", the stream's unit. Matched ignoring the case of
// ASCII letters.
inline constexpr std::string_view kConsoleOnlyWords[] = {
    "ctrl+",       "c:\\",      "lansator", "launcher",         "fereastr",
    "window",      "secțiunea", "section",  "începeți din nou", "Începeți din nou",
    "start again", "unit 1",    "unit -1"};

// The faults of the page's texts, one line each, empty when there are none:
// a page status without an entry; a page text that says something of
// kConsoleOnlyWords, quotes the runtime's message that the console's text
// quotes (its first quotation), or does not name the page's button.
std::vector<std::string> page_faults(const std::vector<Entry>& table);

// The page's explanations of kPageStatuses as one JSON object, a line a key:
// "<key> <language>" to the text's paragraphs, each paragraph's lines joined
// by a blank so that the page reflows them (a blank line parts paragraphs).
// Safe inside a <script> element: <, > and & are written as \u escapes.
// Throws TableError for a page status without an entry.
std::string page_json(const std::vector<Entry>& table);

}  // namespace explanations
