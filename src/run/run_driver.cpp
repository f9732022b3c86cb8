#include "run/run_driver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "diagnostics/status.h"
#include "ending/termination.h"
#include "records/free_form_reader.h"
#include "records/record_writer.h"
#include "records/streams.h"
#include "run/draw.h"
#include "run/stamp.h"
#include "run/uniform_source.h"

namespace run {

namespace {

using text::Item;

// The dialogue's prompts.
constexpr std::string_view kGroupPrompt = " Grupa: ";
constexpr std::string_view kCountPrompt = " Numar de studenti in grupa: ";

// The result file's name: prefix, the group code as stored, suffix, blanks.
constexpr std::string_view kNamePrefix = "Numere de ordine - Grupa ";
constexpr std::string_view kNameSuffix = ".rez";
constexpr std::size_t kNameLength = 100;

// The result file's texts: the header's and the column titles' items.
constexpr std::string_view kHeaderWord = " GRUPA ";
constexpr std::string_view kOrderNumberTitle = " Nr_de_ordine_jurnal";
constexpr std::string_view kProblemNumberTitle = "Numar_Problema_Examen";

// The group code is a text field of six characters.
constexpr std::size_t kGroupCodeLength = 6;
using GroupCode = std::array<char, kGroupCodeLength>;

// The table's entries for a count: none for a count of 0 or less.
std::size_t entries_for(std::int32_t count) {
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// The assignment table, max(n, 0) entries, not cleared (the draw writes every
// entry); ends the run when it cannot be had. A count the draw could never
// finish is refused here like a size that overflows, before anything is opened.
std::unique_ptr<std::int32_t[]> create_table(std::int32_t n) {
  if (count_is_refused(n)) ending::fail(diagnostics::error::array_size_overflow);
  std::unique_ptr<std::int32_t[]> table(new (std::nothrow) std::int32_t[entries_for(n)]);
  if (!table) ending::fail(diagnostics::error::out_of_memory);
  return table;
}

// The 100-character name: fixed text, the group code as stored, ".rez" and
// blank fill. A fixed array, so composing it cannot run out of memory.
std::array<char, kNameLength> result_file_name(const GroupCode& group_code) {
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

// The largest drawable count is far below the first count whose table size
// overflows 32 bits (2^30 entries of 4 bytes), so it alone decides.
static_assert(std::uint64_t{4} * kLargestDrawableCount <= 0xFFFFFFFFu);

bool count_is_refused(std::int32_t count) {
  return count > kLargestDrawableCount;
}

// Hot: its table loop is beside the rest of a row's path (see
// platform::write_bytes).
//
// The order of the steps decides what a failure leaves behind: the answers
// are read, the table made and the source seeded before the result file is
// opened, so that a bad answer, a refused count or a lack of memory leaves no
// file; the file is opened before the draw, so that a failure from then on
// (the draw's memory, a console event in a long draw, a write) leaves the
// file with the whole records written so far; the stamp is read after the
// rows, so that it tells when the table was finished.
[[gnu::hot]] void run_assignment() {
  GroupCode group_code{};  // six NULs until the answer assigns it
  std::int32_t count = 0;

  // The three streams of the run. The console streams are attached here, at
  // their first use, and stay open until the process ends.
  records::Stream& console = records::attach_console_stream(records::StreamNumber::console_output);
  records::write_with_layout(console, text::kPromptLayout, {Item::of_text(kGroupPrompt)});
  records::Stream& answers = records::attach_console_stream(records::StreamNumber::console_input);
  records::read_free_form(answers, group_code);
  records::write_with_layout(console, text::kPromptLayout, {Item::of_text(kCountPrompt)});
  records::read_free_form(answers, count);
  // The last answer is read: an answers file shared with the next run (one
  // file for a list of groups), which the answers were read from without
  // moving its position, is put right after them now, in one move, before the
  // draw. Stopped at any instant before, even by a kill, the run leaves this
  // group to the next run; from here on, the next group.
  records::give_back_input(answers);

  const std::size_t entries = entries_for(count);
  std::unique_ptr<std::int32_t[]> table = create_table(count);
  UniformSource source = seed_from_clock();
  records::Stream& file = records::open_file_stream(records::StreamNumber::result_file,
                                                    view(result_file_name(group_code)),
                                                    platform::Disposition::open_or_create);

  if (!assign_problems({table.get(), entries}, count, source)) {
    ending::fail(diagnostics::error::out_of_memory);
  }

  records::write_with_layout(file, text::kHeaderLayout,
                             {Item::of_text(kHeaderWord), Item::of_text(view(group_code))});
  records::write_with_layout(
      file, text::kColumnTitleLayout,
      {Item::of_text(kOrderNumberTitle), Item::of_text(kProblemNumberTitle)});
  for (std::size_t i = 0; i < entries; ++i) {
    records::write_blank_record(file);
    records::write_two_integers(file, static_cast<std::int32_t>(i + 1), table[i]);
  }
  table.reset();

  const Stamp stamp = make_stamp();
  records::write_with_layout(file, text::kFileStampLayout,
                             {Item::of_text(view(stamp.date)), Item::of_text(view(stamp.time))});
  records::write_with_layout(console, text::kConsoleStampLayout,
                             {Item::of_text(view(stamp.date)), Item::of_text(view(stamp.time))});
  records::close_stream(file);
  // Console output into a FIFO named by FOR_PRINT counts, as the table does,
  // only once its reader has taken it, the stamp included.
  records::wait_until_delivered(console);
}

}  // namespace run
