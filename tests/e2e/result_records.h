// Reads a result file record by record, so that a file cut short (a failed
// write, a killed run) can be checked as well as a whole one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct RecordsRead {
  std::size_t whole = 0;   // records that matched, from the start of the file
  bool valid = false;      // every byte of the file belongs to one of them
  std::string problem;     // the first mismatch, for the failure message
  std::vector<int> table;  // the problem numbers of the rows read, in order
};

// Reads `content` as the first records of the result file of a run for the
// group code (6 characters, padding included) and n students: the header, an
// empty record, the column titles, a one-blank record and a row per student,
// an empty record and the stamp, 2n + 5 records in all. Rows must count
// 1, 2, ... in order and hold distinct problem numbers from 1..n.
RecordsRead read_result_records(std::string_view content, std::string_view padded_group, int n);

// The records read from a file that must be whole from its start, or nothing
// when it is not.
std::optional<std::size_t> whole_records(std::string_view content, std::string_view padded_group,
                                         int n);

// The size in bytes of the first `records` records of that file.
std::size_t result_records_size(std::size_t records, int n);

}  // namespace e2e
