// The table of error explanations (docs/error-explanations.txt) and the texts
// made from it: the error paragraphs of both guides and the part of the Windows
// launcher that explains an error. A host tool of the repository; the program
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
  const std::string& text(Language language) const { return language == Language::ro ? ro : en; }
};

// The entries in the order of their first "@ <key> <language>" line. Lines
// starting with # are comments wherever they are; CR LF line ends are read
// as LF; blank lines at the end of a text are not part of it. Throws
// TableError for a line starting with @ that is not an entry line, text before
// the first entry, an entry given twice, a key without one of its languages,
// or no "other" entry.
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

}  // namespace explanations
