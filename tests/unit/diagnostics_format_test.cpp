// The traceback's header and rows and the routine and file names they show
// (the text buffer, which describes real code addresses, is in
// tests/system/diagnostics_text_buffer_test.cpp).
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "diagnostics/linkage_names.h"
#include "diagnostics/text_sink.h"
#include "diagnostics/traceback.h"

namespace diagnostics {
namespace {

// Renders only the header into a fixed stack buffer through a TextSink and copies the sink's text
// out; a fresh sink on each call means nothing from an earlier call shows up.
std::string header() {
  char space[200];
  TextSink sink(space, sizeof space);
  put_traceback_header(sink);
  return std::string(sink.text());
}

std::string row(const TracebackRow& fields) {
  // 1200 characters leaves room for the longest case: 60 characters of fixed columns, the
  // 300-character source path and the two-byte line end.
  char space[1200];
  TextSink sink(space, sizeof space);
  put_traceback_row(sink, fields);
  return std::string(sink.text());
}

TEST(TracebackFormat, HeaderRow) {
  EXPECT_EQ(header(),
            "Image              PC        Routine            Line        Source             \r\n");
  EXPECT_EQ(header().size(), 79u + 2u);
}

TEST(TracebackFormat, Rows) {
  struct Case {
    TracebackRow fields;
    std::string expected;
  };
  // Longer than any column, to show that the source, the last column, is written in full and
  // unpadded.
  const std::string long_path(300, 'p');
  const Case cases[] = {
      {{"examdraw", 0x401A2Bu, "run_assignment", 57, "run_driver.cpp"},
       "examdraw           00401A2B  run_assignment             57  run_driver.cpp\r\n"},
      // The column holds the low 32 bits of a wider address.
      {{"examdraw", static_cast<std::uintptr_t>(0x55D4A1B2C3D4ull), "main", 16, "main.cpp"},
       "examdraw           A1B2C3D4  main                       16  main.cpp\r\n"},
      // Texts longer than their column are cut; the source is never cut.
      {{"libexamdraw_with_a_long_name.so", 0xFFFFFFFFu, "a_routine_with_a_long_name", 1234567890,
        long_path},
       "libexamdraw_with_  FFFFFFFF  a_routine_with_a_  1234567890  " + long_path + "\r\n"},
      {{"x", 0, "r", 4294967295u, "s.cpp"},
       "x                  00000000  r                  4294967295  s.cpp\r\n"},
      // Outside the program's own code.
      {{"libc.so.6", 0x7F3A12345678u, "", 0, ""},
       "libc.so.6          12345678  Unknown               Unknown  Unknown\r\n"},
      {{"", 0x1234u, "", 0, ""},
       "Unknown            00001234  Unknown               Unknown  Unknown\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(row(c.fields), c.expected);
}

// short_routine_name drops scopes, template arguments, parameter lists, qualifiers and ABI tags,
// but keeps operator names whole. For example, "run::Table::operator[](unsigned long) &&" gives
// "operator[]".
TEST(TracebackFormat, RoutineNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"main", "main"},
      {"run::run_assignment()", "run_assignment"},
      {"diagnostics::issue_diagnostic(unsigned int, std::initializer_list<diagnostics::Argument>)",
       "issue_diagnostic"},
      {"records::(anonymous namespace)::conclude(text::ScanOutcome)", "conclude"},
      {"records::(anonymous namespace)::StreamBytes::read(char*, unsigned long)", "read"},
      {"records::Stream::name() const", "name"},
      {"void run::fill<int>(std::span<int, 18446744073709551615ul>)", "fill"},
      {"run::Table::operator[](unsigned long) &&", "operator[]"},
      {"run::Source::operator()()", "operator()"},
      {"std::vector<int, std::allocator<int> >::push_back(int const&)", "push_back"},
      {"operator new(unsigned long)", "operator new"},
      {"records::StreamBytes::StreamBytes(records::Stream&)", "StreamBytes"},
      {"outer::inner[abi:cxx11]::get()", "get"},
  };
  for (const auto& [demangled, shown] : cases) {
    EXPECT_EQ(short_routine_name(demangled), shown) << demangled;
  }
}

// Inside a signal handler the names come undemangled; the row shows the same
// (a destructor keeps its tilde only when demangled).
TEST(TracebackFormat, LinkageNamesGiveTheSameRoutineNames) {
  struct Case {
    std::string mangled;
    std::string shown;
    // Left empty when the demangled form shortens to the same text as shown.
    std::string shown_demangled = "";  // when it differs
  };
  const Case cases[] = {
      {"_ZN3run14run_assignmentEv", "run_assignment"},
      {"_ZN11diagnostics16issue_diagnosticEjSt16initializer_listINS_8ArgumentEE",
       "issue_diagnostic"},
      {"_ZN7records12_GLOBAL__N_18concludeENS_11ScanOutcomeE", "conclude"},
      {"_ZNK7records6Stream4nameEv", "name"},
      {"_ZN3run4fillIiEEvSt4spanIT_Lm18446744073709551615EE", "fill"},
      {"_ZN3run6SourceclEv", "operator()"},
      {"_ZN7records11StreamBytesC2ERNS_6StreamE", "StreamBytes"},
      {"_ZN7records11StreamBytesD0Ev", "StreamBytes", "~StreamBytes"},
      {"_Z3fooi", "foo"},
      {"_ZL12local_helperv", "local_helper"},
      {"_ZZN3run3barEvENKUlvE_clEv", "operator()"},
      {"_Znwm", "operator new"},
      {"_ZNSt6vectorIiSaIiEE9push_backERKi", "push_back"},
      {"_ZN5outer5innerB5cxx113getEv", "get"},
  };
  // Each name goes through both paths: directly from the linkage name, and through
  // abi::__cxa_demangle and then short_routine_name, so a row reads the same whether or not
  // demangling was possible.
  for (const Case& c : cases) {
    EXPECT_EQ(routine_name_from_linkage_name(c.mangled), c.shown) << c.mangled;
    int status = -1;
    char* demangled = abi::__cxa_demangle(c.mangled.c_str(), nullptr, nullptr, &status);
    // A nonzero status leaves the pointer null; the assertion ends the test before it reaches
    // short_routine_name.
    ASSERT_EQ(status, 0) << c.mangled;
    EXPECT_EQ(short_routine_name(demangled),
              c.shown_demangled.empty() ? c.shown : c.shown_demangled)
        << demangled;
    // __cxa_demangle allocates its result with malloc when given no buffer, so it is released with
    // free.
    std::free(demangled);
  }
}

TEST(TracebackFormat, UnreadableLinkageNamesStayAsTheyAre) {
  // Truncated, malformed or unmangled names, and the empty string, come back unchanged rather than
  // partly shortened.
  for (const std::string name : {"_Z", "_ZX", "_Z999abc", "_ZN3run", "main", ""}) {
    EXPECT_EQ(routine_name_from_linkage_name(name), name) << name;
  }
}

TEST(TracebackFormat, FileNames) {
  // Both '/' and '\\' count as separators; a path ending in one gives an empty name.
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/lib/x86_64-linux-gnu/libc.so.6", "libc.so.6"},
      {"/work/src/run/run_driver.cpp", "run_driver.cpp"},
      {"C:\\examdraw\\bin\\examdraw.exe", "examdraw.exe"},
      {"examdraw", "examdraw"},
      {"/", ""},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(file_name_of(path), name) << path;
}

}  // namespace
}  // namespace diagnostics
