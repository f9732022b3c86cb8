// The traceback's header and rows, the routine and file names they show, and
// the text buffer with its fallbacks.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "diagnostics/linkage_names.h"
#include "diagnostics/report.h"
#include "diagnostics/text_sink.h"
#include "diagnostics/traceback.h"
#include "platform/stack.h"

namespace diagnostics {
namespace {

std::string header() {
  char space[200];
  TextSink sink(space, sizeof space);
  put_traceback_header(sink);
  return std::string(sink.text());
}

std::string row(const TracebackRow& fields) {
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
  for (const Case& c : cases) {
    EXPECT_EQ(routine_name_from_linkage_name(c.mangled), c.shown) << c.mangled;
    int status = -1;
    char* demangled = abi::__cxa_demangle(c.mangled.c_str(), nullptr, nullptr, &status);
    ASSERT_EQ(status, 0) << c.mangled;
    EXPECT_EQ(short_routine_name(demangled),
              c.shown_demangled.empty() ? c.shown : c.shown_demangled)
        << demangled;
    std::free(demangled);
  }
}

TEST(TracebackFormat, UnreadableLinkageNamesStayAsTheyAre) {
  for (const std::string name : {"_Z", "_ZX", "_Z999abc", "_ZN3run", "main", ""}) {
    EXPECT_EQ(routine_name_from_linkage_name(name), name) << name;
  }
}

TEST(TracebackFormat, FileNames) {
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

// Memory that runs out after a number of blocks.
int blocks_left = 0;
char* obtain_limited(std::size_t size) {
  if (blocks_left == 0) return nullptr;
  --blocks_left;
  return new char[size];
}
void release_limited(char* block) {
  delete[] block;
}

TEST(TextBuffer, FallsBackWhenMemoryRunsOut) {
  platform::StackFrames frames;
  frames.pc[0] = reinterpret_cast<std::uintptr_t>(&obtain_limited);
  frames.count = 1;
  const Argument arguments[] = {-4, "CONIN$"};
  const std::string line = "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\n";
  struct Case {
    int blocks;
    std::string shown;  // the beginning of the text
    bool traceback;
  };
  const Case cases[] = {
      {2, line + header(), true},  // the whole buffer
      {0, "24\r\n", false},        // nothing at all: the number alone
  };
  for (const Case& c : cases) {
    blocks_left = c.blocks;
    const Report report({obtain_limited, release_limited}, severe_status(24), arguments, 2, &frames,
                        false);
    EXPECT_EQ(report.text().substr(0, c.shown.size()), c.shown) << c.blocks;
    EXPECT_EQ(report.text().size() > c.shown.size(), c.traceback) << c.blocks;
  }
}

// The 16384-byte buffer cannot be had, one of the line's own size can.
char* obtain_small_only(std::size_t size) {
  return size < kTextBufferSize ? new char[size] : nullptr;
}

TEST(TextBuffer, LineAloneWithoutTheLargeBuffer) {
  platform::StackFrames frames;
  frames.pc[0] = reinterpret_cast<std::uintptr_t>(&obtain_small_only);
  frames.count = 1;
  const Argument arguments[] = {1, "/tmp/Numere de ordine - Grupa X1    .rez"};
  const Report report({obtain_small_only, release_limited}, severe_status(38), arguments, 2,
                      &frames, false);
  EXPECT_EQ(report.text(),
            "forrtl: severe (38): error during write, unit 1, file /tmp/Numere de ordine - Grupa "
            "X1    .rez\r\n");
}

TEST(TextBuffer, TracebackIsCutAfterTheLastWholeRow) {
  platform::StackFrames frames;
  for (std::size_t i = 0; i < 5; ++i) frames.pc[i] = 0x1000 + i;
  frames.count = 5;
  std::vector<char> large(4096);
  TextSink whole(large.data(), large.size());
  put_traceback(whole, frames, false);
  const std::string full(whole.text());
  const std::size_t first_row_end = full.find("\r\n", header().size()) + 2;
  // Room for the header, one row and half of the next.
  std::vector<char> small(first_row_end + 20);
  TextSink cut(small.data(), small.size());
  put_traceback(cut, frames, false);
  EXPECT_TRUE(cut.fits());
  EXPECT_EQ(std::string(cut.text()), full.substr(0, first_row_end));
}

TEST(TextBuffer, AtMostTwentyFrames) {
  platform::StackFrames frames;
  for (std::size_t i = 0; i < platform::kMaxStackFrames; ++i) frames.pc[i] = 0x2000 + i;
  frames.count = platform::kMaxStackFrames;
  std::vector<char> large(8192);
  TextSink sink(large.data(), large.size());
  put_traceback(sink, frames, false);
  const std::string text(sink.text());
  std::size_t rows = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++rows;
  }
  EXPECT_EQ(rows, 1u + platform::kMaxStackFrames);
}

}  // namespace
}  // namespace diagnostics
