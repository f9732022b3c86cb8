// Fuzz target of the free-form scanner: the bytes are console input, split
// into lines by InputLines and read by alternating text and integer calls, as
// a run reads its answers (and on, while there is input).
//
// Checked besides the sanitizers' own findings:
// - a field is written only on ScanOutcome::assigned; a text field is exactly
//   its length (a heap block of that size, so ASan sees any byte beyond);
// - every piece of a line handed to the scanner is a heap block of exactly
//   its length, freed at the next piece, so reading past a piece or keeping
//   it too long is caught;
// - the outcome does not depend on how the source chunks its bytes, nor on
//   whether the scanner gets each line in pieces or whole;
// - a read failure or a too-long line is reported only when it happened.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/free_form_scanner.h"
#include "text/input_lines.h"

namespace {

using text::ByteSource;
using text::LineSource;
using text::ScanOutcome;

void check(bool condition) {
  if (!condition) std::abort();
}

// Everything but the bytes is derived from a hash of them, so that the seed
// corpus can be plain answers.
std::uint64_t hash_of(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 1469598103934665603u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
  return hash;
}

class FuzzBytes final : public ByteSource {
 public:
  // `seed` 0 delivers one byte at a time; otherwise chunk sizes are random.
  FuzzBytes(const std::uint8_t* data, std::size_t size, std::uint64_t seed, Status last)
      : data_(data), size_(size), state_(seed), last_(last) {}

  Chunk read(char* buffer, std::size_t capacity) override {
    check(capacity > 0);
    if (at_ == size_) {
      if (last_ != Status::end_of_data) delivered_last_ = true;
      return {last_, 0};
    }
    std::size_t count = 1;
    if (state_ != 0) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      count = 1 + static_cast<std::size_t>(state_ % 97);
    }
    count = std::min({count, capacity, size_ - at_});
    std::memcpy(buffer, data_ + at_, count);
    at_ += count;
    return {Status::data, count};
  }

  bool delivered_last() const { return delivered_last_; }
  std::size_t remaining() const { return size_ - at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::uint64_t state_;
  Status last_;
  std::size_t at_ = 0;
  bool delivered_last_ = false;
};

// Copies every piece into a block of exactly its size. `whole` gathers each
// line first and hands it out in one piece, as a reader that held whole lines
// would see it.
class ExactLines final : public LineSource {
 public:
  ExactLines(LineSource& lines, bool whole) : lines_(lines), whole_(whole) {}
  Status next_line(std::string_view& piece) override {
    copy_.reset();
    std::string_view inner;
    Status status = lines_.next_line(inner);
    if (status != Status::line) return status;
    if (whole_) {
      std::string line(inner);
      while (lines_.has_more()) {
        status = lines_.more_of_line(inner.size(), inner);
        if (status != Status::line) return status;
        line.append(inner);
      }
      return hand_out(line, piece);
    }
    return hand_out(inner, piece);
  }
  bool has_more() const override { return !whole_ && lines_.has_more(); }
  Status more_of_line(std::size_t used, std::string_view& piece) override {
    check(used <= piece.size());
    std::string_view inner = inner_;
    const Status status = lines_.more_of_line(used, inner);
    copy_.reset();
    if (status != Status::line) return status;
    return hand_out(inner, piece);
  }
  Status finish_line() override { return lines_.finish_line(); }

 private:
  Status hand_out(std::string_view inner, std::string_view& piece) {
    copy_ = std::make_unique<char[]>(inner.size());
    std::memcpy(copy_.get(), inner.data(), inner.size());
    piece = {copy_.get(), inner.size()};
    inner_ = whole_ ? std::string_view() : inner;
    return Status::line;
  }

  LineSource& lines_;
  bool whole_;
  std::string_view inner_;  // the inner source's last piece
  std::unique_ptr<char[]> copy_;
};

struct Result {
  ScanOutcome outcome;
  std::vector<char> text;  // text calls
  std::int32_t integer;    // integer calls
  bool operator==(const Result&) const = default;
};

constexpr char kUntouchedByte = '\xa5';
constexpr std::int32_t kUntouchedInteger = 0x5a5a5a5a;
constexpr int kMostCalls = 64;

std::vector<Result> read_answers(const std::uint8_t* data, std::size_t size, std::uint64_t seed,
                                 std::uint64_t hash, bool whole_lines) {
  const ByteSource::Status last =
      hash % 4 == 0 ? ByteSource::Status::failed : ByteSource::Status::end_of_data;
  const std::size_t max_capacity =
      (hash >> 8) % 4 == 0 ? std::size_t{16} << ((hash >> 10) % 8) : SIZE_MAX;
  const std::size_t field_length = (hash >> 16) % 4 == 0 ? (hash >> 18) % 10 : 6;

  FuzzBytes bytes(data, size, seed, last);
  text::InputLines input(bytes, 1 + (hash >> 24) % 300, max_capacity);
  ExactLines lines(input, whole_lines);
  const auto value_buffer = std::make_unique<char[]>(text::kValueBufferSize);
  const std::span<char> buffer(value_buffer.get(), text::kValueBufferSize);

  std::vector<Result> results;
  for (int call = 0; call < kMostCalls; ++call) {
    Result result{ScanOutcome::unchanged, {}, 0};
    if (call % 2 == 0) {
      const auto field = std::make_unique<char[]>(field_length);
      std::memset(field.get(), kUntouchedByte, field_length);
      result.outcome = text::scan_text_value(lines, buffer, {field.get(), field_length});
      result.text.assign(field.get(), field.get() + field_length);
      if (result.outcome != ScanOutcome::assigned) {
        for (const char c : result.text) check(c == kUntouchedByte);
      }
    } else {
      std::int32_t field = kUntouchedInteger;
      result.outcome = text::scan_integer_value(lines, buffer, field);
      result.integer = field;
      if (result.outcome != ScanOutcome::assigned) check(field == kUntouchedInteger);
    }
    switch (result.outcome) {
      case ScanOutcome::read_failed:
        check(last == ByteSource::Status::failed && bytes.delivered_last());
        break;
      case ScanOutcome::record_too_long:
        check(max_capacity != SIZE_MAX);
        break;
      default:
        break;
    }
    check(input.unconsumed() <= size - bytes.remaining());
    results.push_back(std::move(result));
    if (results.back().outcome == ScanOutcome::end_of_input) break;
  }
  return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t hash = hash_of(data, size);
  const std::vector<Result> chunked = read_answers(data, size, hash | 1, hash, false);
  const std::vector<Result> byte_by_byte = read_answers(data, size, 0, hash, false);
  check(chunked == byte_by_byte);
  check(chunked == read_answers(data, size, hash | 1, hash, true));
  return 0;
}
