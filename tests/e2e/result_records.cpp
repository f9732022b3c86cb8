/*
 * Checks a result file record by record against its fixed layout, even when the file is cut short,
 * and gives the byte size of its first records. read_result_records walks the CRLF-ended records
 * in order and picks each one's expected shape by its index. It stops at the first mismatch, at a
 * trailing partial record, or at bytes past the stamp. whole_records turns that into a count, and
 * result_records_size gives the matching byte length.
 */
#include "result_records.h"

#include <vector>

namespace e2e {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// " yyyy-mm-dd   hh:mm:ss"
bool is_stamp(std::string_view text) {
  // Each '9' accepts any digit and every other character must match exactly, so only 22-character
  // text can pass.
  static constexpr std::string_view kShape = " 9999-99-99   99:99:99";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] == '9' ? !is_digit(text[i]) : text[i] != kShape[i]) return false;
  }
  return true;
}

// A 12-column right-aligned integer field; -1 when it is not one.
long long field_value(std::string_view field) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  // At least one leading space is required, so a field of only digits or only spaces gives -1.
  if (at == 0 || at == field.size()) return -1;
  long long value = 0;
  for (; at < field.size(); ++at) {
    if (!is_digit(field[at])) return -1;
    value = value * 10 + (field[at] - '0');
  }
  return value;
}

}  // namespace

// Sizes include the two-byte CRLF; for n = 3 all 11 records give 15 + 2 + 45 + 3 × (3 + 26) + 2 +
// 24 = 175 bytes.
std::size_t result_records_size(std::size_t records, int n) {
  // A zero or negative n means no rows, leaving the five fixed records.
  const std::size_t rows = n > 0 ? static_cast<std::size_t>(n) : 0;
  std::size_t size = 0;
  for (std::size_t i = 0; i < records; ++i) {
    if (i == 0) {
      size += 15;
    } else if (i == 1) {
      size += 2;
    } else if (i == 2) {
      size += 45;
    } else if (i < 3 + 2 * rows) {
      size += (i - 3) % 2 == 0 ? 3 : 26;
    } else if (i == 3 + 2 * rows) {
      size += 2;
    } else {
      size += 24;
    }
  }
  return size;
}

RecordsRead read_result_records(std::string_view content, std::string_view padded_group, int n) {
  const std::size_t rows = n > 0 ? static_cast<std::size_t>(n) : 0;
  const std::size_t total = 2 * rows + 5;
  // Indexed by problem number, so slot 0 stays unused; a problem met twice fails its row.
  std::vector<bool> seen(rows + 1, false);
  RecordsRead read;
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t end = content.find("\r\n", at);
    // Text after the last CRLF is a record cut short: the read is invalid, though whole still
    // counts the records before it.
    if (end == std::string_view::npos) {
      read.problem = "a partial record at byte " + std::to_string(at);
      return read;
    }
    if (read.whole == total) {
      read.problem = "bytes after the stamp record";
      return read;
    }
    const std::string_view record = content.substr(at, end - at);
    const std::size_t i = read.whole;
    bool matches = false;
    if (i == 0) {
      matches = record == " GRUPA " + std::string(padded_group);
    } else if (i == 1 || i == 3 + 2 * rows) {
      matches = record.empty();
    } else if (i == 2) {
      matches = record == " Nr_de_ordine_jurnal  Numar_Problema_Examen";
    } else if (i < 3 + 2 * rows && (i - 3) % 2 == 0) {
      matches = record == " ";
    } else if (i < 3 + 2 * rows) {
      const long long order = record.size() == 24 ? field_value(record.substr(0, 12)) : -1;
      const long long problem = record.size() == 24 ? field_value(record.substr(12, 12)) : -1;
      // For i = 4 the order must be (4 - 3) / 2 + 1 = 1; the next row, at i = 6, must hold 2.
      matches = order == static_cast<long long>((i - 3) / 2 + 1) && problem >= 1 &&
                problem <= static_cast<long long>(rows) && !seen[static_cast<std::size_t>(problem)];
      if (matches) {
        seen[static_cast<std::size_t>(problem)] = true;
        read.table.push_back(static_cast<int>(problem));
      }
    } else {
      matches = is_stamp(record);
    }
    if (!matches) {
      read.problem = "record " + std::to_string(i + 1) + " is \"" + std::string(record) + "\"";
      return read;
    }
    ++read.whole;
    at = end + 2;
  }
  // Empty content ends here too, as valid with zero records.
  read.valid = true;
  return read;
}

std::optional<std::size_t> whole_records(std::string_view content, std::string_view padded_group,
                                         int n) {
  const RecordsRead read = read_result_records(content, padded_group, n);
  if (!read.valid) return std::nullopt;
  return read.whole;
}

}  // namespace e2e
