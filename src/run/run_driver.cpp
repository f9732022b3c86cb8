#include "run/run_driver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "diagnostics/issue.h"
#include "records/free_form_reader.h"
#include "records/record_writer.h"
#include "records/streams.h"
#include "run/draw.h"
#include "run/stamp.h"
#include "run/uniform_source.h"

namespace run {

namespace {

using text::Item;

constexpr std::string_view kGroupPrompt = " Grupa: ";
constexpr std::string_view kCountPrompt = " Numar de studenti in grupa: ";
constexpr std::string_view kNamePrefix = "Numere de ordine - Grupa ";
constexpr std::string_view kNameSuffix = ".rez";
constexpr std::size_t kNameLength = 100;

// The assignment table, max(n, 0) entries, not cleared (the draw writes every
// entry); ends the run when it cannot be had. A count the draw could never
// finish is refused here like a size that overflows, before anything is opened.
std::unique_ptr<std::int32_t[]> create_table(std::int32_t n) {
  if (count_is_refused(n)) diagnostics::fail(diagnostics::error::array_size_overflow);
  const std::uint64_t entries = n > 0 ? static_cast<std::uint64_t>(n) : 0;
  std::unique_ptr<std::int32_t[]> table(new (std::nothrow) std::int32_t[entries]);
  if (!table) diagnostics::fail(diagnostics::error::out_of_memory);
  return table;
}

// The 100-character name: fixed text, the group code as stored, ".rez" and
// blank fill. A fixed array, so composing it cannot run out of memory.
std::array<char, kNameLength> result_file_name(const std::array<char, 6>& group_code) {
  std::array<char, kNameLength> name;
  name.fill(' ');
  char* cursor = std::copy(kNamePrefix.begin(), kNamePrefix.end(), name.begin());
  cursor = std::copy(group_code.begin(), group_code.end(), cursor);
  std::copy(kNameSuffix.begin(), kNameSuffix.end(), cursor);
  return name;
}

std::string_view view(std::span<const char> text) {
  return {text.data(), text.size()};
}

}  // namespace

bool count_is_refused(std::int32_t count) {
  const std::uint64_t entries = count > 0 ? static_cast<std::uint64_t>(count) : 0;
  const std::uint64_t bytes = 4 * entries;
  return bytes > 0xFFFFFFFFu || count > kLargestDrawableCount;
}

// Hot: its table loop is beside the rest of a row's path (see
// platform::write_bytes).
[[gnu::hot]] void run_assignment() {
  std::array<char, 6> group_code{};  // six NULs until the answer assigns it
  std::int32_t count = 0;

  // The three streams of the run. The console streams are attached here, at
  // their first use, and stay open until the process ends.
  records::Stream& console = records::attach_console_stream(records::Console::output);
  records::write_with_layout(console, text::kPromptLayout, {Item::of_text(kGroupPrompt)});
  records::Stream& answers = records::attach_console_stream(records::Console::input);
  records::read_free_form(answers, group_code);
  records::write_with_layout(console, text::kPromptLayout, {Item::of_text(kCountPrompt)});
  records::read_free_form(answers, count);

  const std::size_t entries = count > 0 ? static_cast<std::size_t>(count) : 0;
  std::unique_ptr<std::int32_t[]> table = create_table(count);
  UniformSource source = seed_from_clock();
  records::Stream& file = records::open_file_stream(records::StreamNumber::result_file,
                                                    view(result_file_name(group_code)),
                                                    platform::Disposition::open_or_create);

  if (!assign_problems({table.get(), entries}, count, source)) {
    diagnostics::fail(diagnostics::error::out_of_memory);
  }

  records::write_with_layout(file, text::kHeaderLayout,
                             {Item::of_text(" GRUPA "), Item::of_text(view(group_code))});
  records::write_with_layout(
      file, text::kColumnTitleLayout,
      {Item::of_text(" Nr_de_ordine_jurnal"), Item::of_text("Numar_Problema_Examen")});
  for (std::size_t i = 0; i < entries; ++i) {
    records::write_free_form(file, {});
    records::write_free_form(file, {static_cast<std::int32_t>(i + 1), table[i]});
  }
  table.reset();

  const Stamp stamp = make_stamp();
  records::write_with_layout(file, text::kFileStampLayout,
                             {Item::of_text(view(stamp.date)), Item::of_text(view(stamp.time))});
  records::write_with_layout(console, text::kConsoleStampLayout,
                             {Item::of_text(view(stamp.date)), Item::of_text(view(stamp.time))});
  records::close_stream(file);
}

}  // namespace run
