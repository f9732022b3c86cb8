/*
 * Tests the tool that reads the table of error explanations and writes it out for the page, the
 * guides and the Windows launcher. read_table turns the table text into Entry values, keeping the
 * order in which keys first appear, or throws TableError naming the line at fault. The page side
 * checks those entries against kPageStatuses with page_faults and renders them with page_json. The
 * guide side rebuilds the error paragraphs of a guide from guide_block, and the launcher side
 * rebuilds the batch part below kLauncherMarker from launcher_part. The guide and launcher
 * rewrites are checked to hold when run a second time, and the matching *_follows check tells
 * whether a file is already up to date.
 */
#include "error_explanations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace explanations {
namespace {

// Two entries, 24 and other, after a comment line and a blank line that the reader skips. The
// blank line after "24 en" is dropped from that text, and the Romanian quotes reach the entry as
// they are.
const char kTable[] =
    "# A comment, then two entries.\n"
    "\n"
    "@ 24 ro\n"
    "Eroarea 24, „sfârșit”.\n"
    "A doua linie.\n"
    "@ 24 en\n"
    "Error 24, \"end\".\n"
    "\n"
    "@ other ro\n"
    "Altă eroare.\n"
    "@ other en\n"
    "Another error.\n";

TEST(ErrorExplanationsTable, EntriesInOrderWithoutTheirTrailingBlankLines) {
  struct Case {
    std::string name, table;
    std::vector<Entry> expected;
  };
  // Per the expectations, a comment line inside an entry is dropped rather than kept as text, and
  // CR LF ends become LF. The third case keeps "other" first because that is where its key first
  // appears, even though its ro text comes last. The last case's final line has no line end and is
  // still read.
  const Case cases[] = {
      {"plain",
       kTable,
       {{"24", "Eroarea 24, „sfârșit”.\nA doua linie.", "Error 24, \"end\"."},
        {"other", "Altă eroare.", "Another error."}}},
      {"CR LF line ends, blank lines and a comment inside an entry",
       "@ 9 en\r\nNine.\r\n# not text\r\nStill nine.\r\n\r\n\r\n@ 9 ro\r\nNouă.\r\n@ other "
       "en\r\nO.\r\n@ other ro\r\nA.\r\n",
       {{"9", "Nouă.", "Nine.\nStill nine."}, {"other", "A.", "O."}}},
      {"a key first seen in English keeps its place",
       "@ other en\nO.\n@ 7 ro\nȘapte.\n@ 7 en\nSeven.\n@ other ro\nA.",
       {{"other", "A.", "O."}, {"7", "Șapte.", "Seven."}}},
      {"a lone carriage return stays text",
       "@ other ro\nA\r.\n@ other en\nO.\n",
       {{"other", "A\r.", "O."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Entry> got = read_table(c.table);
    // ASSERT rather than EXPECT, so the loop below never indexes past the shorter vector.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].key, c.expected[i].key);
      EXPECT_EQ(got[i].ro, c.expected[i].ro);
      EXPECT_EQ(got[i].en, c.expected[i].en);
    }
  }
}

TEST(ErrorExplanationsTable, FaultsAreRefusedWithTheLineAtFault) {
  struct Case {
    std::string table, message;
  };
  const std::string other = "@ other ro\nA.\n@ other en\nO.\n";
  // An entry line is "@", one space, digits or "other", one space and ro or en, with nothing after
  // it. Any text before the first entry is refused, even a lone blank. Each key needs both
  // languages, and an "other" entry must be present, even in an empty table.
  const Case cases[] = {
      {"@ 24 de\nText.\n" + other, "not an entry line: @ 24 de"},
      {"@ 24 ro \nText.\n" + other, "not an entry line: @ 24 ro "},
      {"@24 ro\nText.\n" + other, "not an entry line: @24 ro"},
      {"@ x1 ro\nText.\n" + other, "not an entry line: @ x1 ro"},
      {"Stray text.\n" + other, "text before the first entry: Stray text."},
      {" \n" + other, "text before the first entry:  "},
      {other + "@ other ro\nAgain.\n", "@ other ro appears twice"},
      {"@ 24 ro\nText.\n" + other, "error 24 has no en text"},
      {"@ 24 en\nText.\n" + other, "error 24 has no ro text"},
      {"@ 24 ro\nT.\n@ 24 en\nT.\n", "no entry for any other number (@ other ro, @ other en)"},
      {"", "no entry for any other number (@ other ro, @ other en)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    try {
      read_table(c.table);
      // Reached only when read_table returns; an exception of a type other than TableError is not
      // caught here and also fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const TableError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ErrorExplanationsTable, PageWordingsBesideTheConsoles) {
  const std::vector<Entry> got = read_table(
      "@ 24 ro\nConsolă.\n@ 24 en\nConsole.\n@ 24 ro page\nPagină,\nrândul doi.\n\n"
      "@ 24 en page\nPage.\n@ other ro\nA.\n@ other en\nO.\n");
  // The "page" lines attach to entry 24 instead of making a third entry.
  ASSERT_EQ(got.size(), 2U);
  EXPECT_EQ(got[0].ro, "Consolă.");
  EXPECT_EQ(got[0].en, "Console.");
  // page_text returns the page wording, with the trailing blank line dropped as in console texts.
  EXPECT_EQ(got[0].page_text(Language::ro), "Pagină,\nrândul doi.");
  EXPECT_EQ(got[0].page_text(Language::en), "Page.");
  // Without a page wording the page shows the console's.
  EXPECT_EQ(got[1].page_text(Language::ro), "A.");
  EXPECT_EQ(got[1].page_text(Language::en), "O.");
  // The guides and the launcher keep the console's words.
  EXPECT_EQ(guide_block(got, Language::en), "Console.\n\nO.");
}

TEST(ErrorExplanationsTable, PageWordingFaultsAreRefused) {
  struct Case {
    std::string table, message;
  };
  const std::string other = "@ other ro\nA.\n@ other en\nO.\n";
  // Console texts for 24, so each case below differs only in its page lines.
  const std::string console = "@ 24 ro\nR.\n@ 24 en\nE.\n";
  // Page texts must come in pairs. The first case shows that a blank-only body counts as empty,
  // once trailing blank lines are dropped. A page text does not stand in for a missing console
  // text. The "page" word takes exactly one space and must follow the language.
  const Case cases[] = {
      {console + "@ 24 ro page\nP.\n" + other, "error 24 has a ro page text but no en one"},
      {console + "@ 24 en page\nP.\n" + other, "error 24 has a en page text but no ro one"},
      {console + "@ 24 ro page\n\n@ 24 en page\nP.\n" + other, "error 24 has an empty page text"},
      {console + "@ 24 ro page\nP.\n@ 24 ro page\nQ.\n" + other, "@ 24 ro page appears twice"},
      {"@ 24 ro page\nP.\n@ 24 en page\nP.\n" + other, "error 24 has no ro text"},
      {console + "@ 24 ro pages\nP.\n" + other, "not an entry line: @ 24 ro pages"},
      {console + "@ 24 page ro\nP.\n" + other, "not an entry line: @ 24 page ro"},
      {console + "@ 24 ro  page\nP.\n" + other, "not an entry line: @ 24 ro  page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    try {
      read_table(c.table);
      ADD_FAILURE() << "accepted";
    } catch (const TableError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A table with a page text fit for every way the page's run can end.
std::vector<Entry> page_table() {
  // One entry per page status, in kPageStatuses order. Its console texts hold phrases that
  // page_faults refuses on a page ("Începeți din nou", the quoted "runtime text", no button). Its
  // page texts pass by naming the button as each language writes it.
  std::vector<Entry> table;
  for (const std::string_view key : kPageStatuses) {
    const std::string k(key);
    table.push_back({k, "Eroarea " + k + ", „runtime text”. Începeți din nou.",
                     "Error " + k + ", \"runtime text\". Start again.",
                     "Eroarea " + k + ". Corectați, apoi apăsați din nou „Trageți la sorți”.",
                     "Error " + k + ". Correct it, then press \"Draw\" again."});
  }
  return table;
}

TEST(ErrorExplanationsPage, EveryWayThePageCanEndNeedsWordsFitForThePage) {
  // The untouched table is clean, so each case below shows only the faults its one change brings.
  EXPECT_EQ(page_faults(page_table()), std::vector<std::string>{});
  struct Case {
    std::string name;
    std::string_view key;
    Language language;
    std::string page_text;  // empty: the console's text serves
    std::vector<std::string> faults;
  };
  // The reported words are lower case ("ctrl+", "window", "c:\"), so the text is matched without
  // regard to case. A line break does not hide a word. "runtime text" is caught with or without
  // quotes. The button counts only in its own language and with that language's quotes. The first
  // case shows the order of faults for one text: console word, runtime quote, button.
  const Case cases[] = {
      {"the console's text",
       "24",
       Language::ro,
       "",
       {"error 24's ro page text says \"Începeți din nou\", which is the console's",
        "error 24's ro page text quotes the runtime's \"runtime text\"",
        "error 24's ro page text does not name the button „Trageți la sorți”"}},
      {"a key of the console",
       "59",
       Language::en,
       "Press Ctrl+D, then press \"Draw\" again.",
       {"error 59's en page text says \"ctrl+\", which is the console's"}},
      {"a phrase parted at a line's end",
       "64",
       Language::en,
       "Close the\nWindow, then press \"Draw\" again.",
       {"error 64's en page text says \"window\", which is the console's"}},
      {"a Windows folder",
       "43",
       Language::ro,
       "Nu în C:\\Program Files. „Trageți la sorți”.",
       {"error 43's ro page text says \"c:\\\", which is the console's"}},
      {"the stream's unit",
       "38",
       Language::ro,
       "Fișierul (unit 1). „Trageți la sorți”.",
       {"error 38's ro page text says \"unit 1\", which is the console's"}},
      {"the guide's section",
       "179",
       Language::en,
       "See section 8, then press \"Draw\" again.",
       {"error 179's en page text says \"section\", which is the console's"}},
      {"the runtime's message",
       "41",
       Language::en,
       "A \"runtime text\": press \"Draw\" again.",
       {"error 41's en page text quotes the runtime's \"runtime text\""}},
      {"the runtime's message in Romanian",
       "22",
       Language::ro,
       "Mesajul runtime text. „Trageți la sorți”.",
       {"error 22's ro page text quotes the runtime's \"runtime text\""}},
      {"no button",
       "200",
       Language::ro,
       "Ați oprit rularea. Trageți la sorți din nou.",
       {"error 200's ro page text does not name the button „Trageți la sorți”"}},
      {"the button in the other language",
       "other",
       Language::en,
       "Press „Trageți la sorți”.",
       {"error other's en page text does not name the button \"Draw\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Entry> table = page_table();
    for (Entry& entry : table) {
      // Only the entry under test changes; an empty page text makes page_text fall back to the
      // console's.
      if (entry.key != c.key) continue;
      (c.language == Language::ro ? entry.page_ro : entry.page_en) = c.page_text;
    }
    EXPECT_EQ(page_faults(table), c.faults);
  }
  // Removing any one page status is reported by page_faults, and page_json refuses to render
  // without it.
  for (const std::string_view key : kPageStatuses) {
    SCOPED_TRACE(key);
    std::vector<Entry> table = page_table();
    std::erase_if(table, [&](const Entry& entry) { return entry.key == key; });
    EXPECT_EQ(page_faults(table),
              std::vector<std::string>{"error " + std::string(key) +
                                       ": the page can end with it, but it has no entry"});
    EXPECT_THROW(page_json(table), TableError);
  }
}

TEST(ErrorExplanationsPage, JsonOfParagraphsSafeInsideAScript) {
  std::vector<Entry> table = page_table();
  // Entry 9 is not a page status, so the page never shows its text. After the insert, table[1] is
  // the first page status, which the expected JSON shows to be 24.
  table.insert(table.begin(), Entry{"9", "Not the page's.", "Not the page's."});
  table[1].page_ro =
      "Eroarea 24: < > & \" \\ „ă”\nrândul doi\n\nal doilea\nparagraf.\n\n\nal treilea.";
  table[1].page_en = "Tab\there.";
  table.back().page_en.clear();  // "other": the console's text serves
  const std::string json = page_json(table);
  EXPECT_TRUE(json.starts_with(
      "{\n"
      "  \"24 ro\": [\"Eroarea 24: \\u003c \\u003e \\u0026 \\\" \\\\ „ă” rândul doi\", "
      "\"al doilea paragraf.\", \"al treilea.\"],\n"
      "  \"24 en\": [\"Tab\\u0009here.\"],\n"
      "  \"59 ro\": [\"Eroarea 59. Corectați, apoi apăsați din nou „Trageți la sorți”.\"],\n"))
      << json;
  // With its page_en cleared, "other" renders its console text.
  EXPECT_TRUE(json.ends_with(
      ",\n  \"other en\": [\"Error other, \\\"runtime text\\\". Start again.\"]\n}\n"))
      << json;
  EXPECT_EQ(json.find("\"9 "), std::string::npos) << "only what the page can end with";
  EXPECT_EQ(json.find('<'), std::string::npos);
}

// The project's own table: every way the page's run can end has words fit for
// the page, in Romanian and in English.
TEST(ErrorExplanationsPage, TheTableExplainsEveryWayThePageCanEnd) {
  // Binary mode hands CR LF ends to read_table untouched; the reader handles them itself, as
  // tested above.
  std::ifstream in(EXAMDRAW_EXPLANATIONS_TABLE, std::ios::binary);
  ASSERT_TRUE(in) << EXAMDRAW_EXPLANATIONS_TABLE;
  std::ostringstream text;
  text << in.rdbuf();
  const std::vector<Entry> table = read_table(text.str());
  EXPECT_EQ(page_faults(table), std::vector<std::string>{});
  for (const std::string_view key : kPageStatuses) {
    const auto entry =
        std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.key == key; });
    // ASSERT guards the dereference below.
    ASSERT_NE(entry, table.end()) << key;
    for (const Language language : {Language::ro, Language::en})
      EXPECT_FALSE(entry->page_text(language).empty()) << key;
  }
}

TEST(ErrorExplanationsGuide, ParagraphsOneAfterTheOther) {
  const std::vector<Entry> table = read_table(kTable);
  EXPECT_EQ(guide_block(table, Language::ro),
            "Eroarea 24, „sfârșit”.\nA doua linie.\n\nAltă eroare.");
  EXPECT_EQ(guide_block(table, Language::en), "Error 24, \"end\".\n\nAnother error.");
  // An empty text at the start brings no blank line; one further on keeps both.
  const std::vector<Entry> gaps = {
      {"1", "", ""}, {"2", "B", ""}, {"3", "", ""}, {"other", "D", ""}};
  // Trace: "1" is empty at the start and adds nothing. "B" starts the text. "3" adds "\n\n" plus
  // an empty paragraph, and "other" adds "\n\n" plus "D". Together that gives "B\n\n\n\nD".
  EXPECT_EQ(guide_block(gaps, Language::ro), "B\n\n\n\nD");
}

TEST(ErrorExplanationsGuide, RewritesOnlyTheErrorParagraphs) {
  const std::vector<Entry> table = read_table(kTable);
  struct Case {
    std::string name, guide, expected;
  };
  // The span starts at the "Error <number>" paragraph. It runs to the next "## " heading or to the
  // end of the text. In the first case the rewrite adds the blank line that was missing before "##
  // Next".
  const Case cases[] = {
      {"up to the next section",
       "# Guide\n\nError handling is below.\n\n## Errors\n\nError 24, old.\n\nError 99, gone.\n## "
       "Next\n\nMore.\n",
       "# Guide\n\nError handling is below.\n\n## Errors\n\nError 24, \"end\".\n\nAnother "
       "error.\n\n## Next\n\nMore.\n"},
      {"to the end", "Intro.\n\nError 1 old\nlines\n",
       "Intro.\n\nError 24, \"end\".\n\nAnother error.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rewritten = rewrite_guide(c.guide, table, Language::en);
    EXPECT_EQ(rewritten, c.expected);
    EXPECT_TRUE(guide_follows(rewritten, table, Language::en));
    EXPECT_FALSE(guide_follows(c.guide, table, Language::en));
    // A second rewrite changes nothing, so running the tool again on an up-to-date guide is a
    // no-op.
    EXPECT_EQ(rewrite_guide(rewritten, table, Language::en), rewritten);
  }
  // The first word must be followed by a number, after a blank line.
  for (const std::string guide :
       {"Intro.\n\nError handling.\n", "Intro.\nError 24, old.\n", "Error 24, first line.\n"}) {
    SCOPED_TRACE(guide);
    Span span;
    EXPECT_FALSE(find_guide_span(guide, table, Language::en, span));
    EXPECT_THROW(rewrite_guide(guide, table, Language::en), TableError);
  }
}

TEST(ErrorExplanationsLauncher, EchoPrintsTheLineAsItIs) {
  struct Case {
    std::string_view text, echo;
  };
  // Outside double quotes, % is doubled and & | < > ^ take a caret. Inside quotes only % is
  // doubled, and each quote toggles that state. An unclosed quote leaves the rest of the line
  // quoted, as in "open & <".
  const Case cases[] = {
      {"Plain text.", "echo Plain text."},
      {"", "echo "},
      {"50% & more | less < > ^", "echo 50%% ^& more ^| less ^< ^> ^^"},
      {"\"a & b\" & c", "echo \"a & b\" ^& c"},
      {"\"100%\"", "echo \"100%%\""},
      {"\"open & <", "echo \"open & <"},
      {"a\"b\"c&d", "echo a\"b\"c^&d"},
  };
  for (const Case& c : cases) EXPECT_EQ(echo_line(c.text), c.echo) << c.text;
}

TEST(ErrorExplanationsLauncher, RomanianLettersWithoutTheirMarks) {
  // Comma-below and cedilla forms both lose their mark, the Romanian quotes become ", and tab and
  // ~ stay. Other non-ASCII letters, DEL and control bytes other than tab throw.
  EXPECT_EQ(ascii_text("ăâîșşțţ ĂÂÎȘŞȚŢ „citat”\tTab ~"), "aaisstt AAISSTT \"citat\"\tTab ~");
  for (const std::string_view text : {"café", "a\x7f", "a\x01", "«x»"}) {
    EXPECT_THROW(ascii_text(text), TableError) << text;
  }
}

TEST(ErrorExplanationsLauncher, PartFollowsTheTableAndTheHandWrittenLinesStay) {
  const std::vector<Entry> table = read_table(kTable);
  const std::string part = launcher_part(table);
  // ":explain" jumps on the first argument to the label of each numbered key and falls through to
  // explain_other. Each label echoes the ro lines in ASCII, "echo/" for the blank line between the
  // languages, then the en lines.
  EXPECT_EQ(part, std::string(kLauncherMarker) +
                      "\nrem tools/error_explanations.cpp: change the table, not these lines.\n"
                      ":explain\n"
                      "if \"%~1\"==\"24\" goto explain_24\n"
                      "goto explain_other\n"
                      ":explain_24\n"
                      "echo Eroarea 24, \"sfarsit\".\n"
                      "echo A doua linie.\n"
                      "echo/\n"
                      "echo Error 24, \"end\".\n"
                      "exit /b 0\n"
                      ":explain_other\n"
                      "echo Alta eroare.\n"
                      "echo/\n"
                      "echo Another error.\n"
                      "exit /b 0\n");

  const std::string hand_written = "@echo off\r\nrem by hand\r\n";
  // The first old file ends in CR LF, the second in LF and with nothing after the marker. Both
  // rewrites come out in CR LF throughout, the hand-written lines included, with the lines below
  // the marker replaced.
  for (const std::string& old :
       {hand_written + std::string(kLauncherMarker) + "\r\nold\r\n",
        std::string("@echo off\nrem by hand\n") + std::string(kLauncherMarker) + "\n"}) {
    const std::string rewritten = rewrite_launcher(old, table);
    std::string expected = hand_written;
    for (const char c : part) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(rewritten, expected);
    EXPECT_TRUE(launcher_follows(rewritten, table));
    EXPECT_FALSE(launcher_follows(old, table));
  }
  // Without the marker there is nowhere to put the part.
  EXPECT_THROW(rewrite_launcher("@echo off\r\n", table), TableError);
  EXPECT_THROW(launcher_follows(std::string(kLauncherMarker), table), TableError);  // no line end
}

TEST(ErrorExplanationsLauncher, TextsTheLauncherCannotShowAreRefused) {
  // An empty line would be an "echo " that prints the echo setting.
  EXPECT_THROW(launcher_part({{"other", "A\n\nB", "C"}}), TableError);
  EXPECT_THROW(launcher_part({{"other", "A", "café"}}), TableError);
  // An empty text has no echo line at all.
  EXPECT_EQ(launcher_part({{"other", "", "C"}}).substr(std::string(kLauncherMarker).size()),
            "\nrem tools/error_explanations.cpp: change the table, not these lines.\n"
            ":explain\ngoto explain_other\n:explain_other\necho/\necho C\nexit /b 0\n");
}

}  // namespace
}  // namespace explanations
