// One free-form value: skip blanks across lines, classify the first character
// by the field's kind, take the value with the reader of its kind, assign.
#include "text/free_form_scanner.h"

#include <algorithm>
#include <string_view>

#include "text/free_form_ascii.h"
#include "text/free_form_cursor.h"
#include "text/free_form_number.h"
#include "text/text_cut.h"

namespace text {

namespace {

ScanOutcome outcome_of(LineSource::Status status) {
  switch (status) {
    case LineSource::Status::end_of_input:
      return ScanOutcome::end_of_input;
    case LineSource::Status::read_failed:
      return ScanOutcome::read_failed;
    case LineSource::Status::too_long:
      return ScanOutcome::record_too_long;
    case LineSource::Status::line:
      break;
  }
  return ScanOutcome::end_of_input;
}

enum class FieldKind { text, integer };

// What the classification of one character leads to.
struct Step {
  enum class Next {
    finished,     // `outcome` is the call's outcome
    skip_blanks,  // after a "(": blanks again, then classify
    classify,     // after "r*": classify the very next character, numeric rules
  };
  Next next = Next::finished;
  ScanOutcome outcome = ScanOutcome::unchanged;
};

constexpr Step finished(ScanOutcome outcome) {
  return {Step::Next::finished, outcome};
}

class ValueScanner {
 public:
  ValueScanner(LineSource& lines, std::span<char> value_buffer, FieldKind field)
      : cursor_(lines),
        buffer_(value_buffer),
        limit_(std::min(value_buffer.size(), kValueBufferSize)),
        field_(field) {}

  // The value, then the rest of the line read through (what is left of it
  // is dropped); a read that fails there ends the call as it would have
  // before the value was found.
  ScanOutcome scan();

  // The result of ScanOutcome::assigned for the field's kind.
  std::string_view text() const { return {buffer_.data(), length_}; }
  std::int32_t integer() const { return integer_; }

 private:
  LineSource::Status skip_blanks();
  Step classify_for_text();
  Step classify_for_number();
  Step after_repeat_count();
  Step take_number();
  Step take_logical();
  ScanOutcome scan_value();
  ScanOutcome take_quoted();
  ScanOutcome take_unquoted();
  ScanOutcome continue_unquoted();
  bool append(char c);

  LineCursor cursor_;
  std::span<char> buffer_;
  std::size_t limit_;  // the first length that no longer fits
  FieldKind field_;
  std::size_t length_ = 0;
  std::int32_t integer_ = 0;
  bool parenthesis_seen_ = false;
};

ScanOutcome ValueScanner::scan() {
  const ScanOutcome outcome = scan_value();
  switch (outcome) {
    case ScanOutcome::assigned:
    case ScanOutcome::unchanged:
    case ScanOutcome::syntax_error:
    case ScanOutcome::conversion_error:
      if (const auto status = cursor_.finish_line(); status != LineSource::Status::line) {
        return outcome_of(status);
      }
      break;
    case ScanOutcome::end_of_input:
    case ScanOutcome::read_failed:
    case ScanOutcome::record_too_long:
      break;  // no line is left to read through
  }
  return outcome;
}

ScanOutcome ValueScanner::scan_value() {
  if (const auto status = cursor_.next_line(); status != LineSource::Status::line) {
    return outcome_of(status);
  }
  // A text field follows the text rules only until a repeat count; whatever
  // comes after "r*" is classified as for a number.
  bool numeric_rules = field_ == FieldKind::integer;
  Step::Next next = Step::Next::skip_blanks;
  for (;;) {
    if (next == Step::Next::skip_blanks) {
      if (const auto status = skip_blanks(); status != LineSource::Status::line) {
        return outcome_of(status);
      }
    }
    const Step step = numeric_rules ? classify_for_number() : classify_for_text();
    if (step.next == Step::Next::finished) return step.outcome;
    if (step.next == Step::Next::classify) numeric_rules = true;
    next = step.next;
  }
}

LineSource::Status ValueScanner::skip_blanks() {
  for (;;) {
    while (ascii::is(cursor_.current(), ascii::blank)) cursor_.advance();
    if (cursor_.current() != LineCursor::kEndOfLine) return LineSource::Status::line;
    if (const auto status = cursor_.next_line(); status != LineSource::Status::line) return status;
  }
}

Step ValueScanner::classify_for_text() {
  const int c = cursor_.current();
  if (c == '/' || c == ',') return finished(ScanOutcome::unchanged);
  if (c == '\'' || c == '"') return finished(take_quoted());
  if (!ascii::is(c, ascii::digit)) return finished(take_unquoted());
  // Digits are a repeat count when a "*" follows them, else the start of an
  // unquoted value: taken once, as both.
  IntegerDigits count;
  bool fits = true;
  for (int digit = c; ascii::is(digit, ascii::digit); digit = cursor_.current()) {
    count.add(digit);
    fits = fits && append(static_cast<char>(digit));
    cursor_.advance();
  }
  if (cursor_.current() == '*') {
    length_ = 0;  // the count is no part of the value
    if (!count.value()) return finished(ScanOutcome::conversion_error);
    cursor_.advance();
    return after_repeat_count();
  }
  if (!fits) return finished(ScanOutcome::syntax_error);
  return finished(continue_unquoted());
}

Step ValueScanner::classify_for_number() {
  const int c = cursor_.current();
  if (c == '/' || c == ',') return finished(ScanOutcome::unchanged);
  if (c == '\'' || c == '"') {
    // Taken whole first: an unclosed or overlong one fails as such.
    const ScanOutcome quoted = take_quoted();
    if (quoted != ScanOutcome::assigned || field_ == FieldKind::text) return finished(quoted);
    return finished(ScanOutcome::conversion_error);
  }
  if (c == '(') {
    if (parenthesis_seen_) return finished(ScanOutcome::syntax_error);
    parenthesis_seen_ = true;
    cursor_.advance();
    return {Step::Next::skip_blanks};
  }
  if (c == ')') return finished(ScanOutcome::syntax_error);
  if (ascii::is(c, ascii::logical)) return take_logical();
  if (c == '.' && ascii::is(cursor_.peek(), ascii::logical)) {
    cursor_.advance();
    return take_logical();
  }
  return take_number();
}

Step ValueScanner::after_repeat_count() {
  // The count itself has no effect: one call reads one value.
  const int c = cursor_.current();
  if (c == LineCursor::kEndOfLine || ascii::is(c, ascii::ends_null)) {
    return finished(ScanOutcome::unchanged);
  }
  return {Step::Next::classify};
}

Step ValueScanner::take_number() {
  const std::optional<NumericToken> token = take_numeric_token(cursor_);
  if (!token) return finished(ScanOutcome::syntax_error);
  if (token->repeat) {
    if (!token->integer) return finished(ScanOutcome::conversion_error);
    return after_repeat_count();
  }
  if (field_ == FieldKind::text) return finished(ScanOutcome::syntax_error);
  if (!token->real) {
    if (!token->integer) return finished(ScanOutcome::conversion_error);
    integer_ = *token->integer;
    return finished(ScanOutcome::assigned);
  }
  const std::optional<double> value = real_token_value(token->text);
  if (!value) return finished(ScanOutcome::conversion_error);
  integer_ = truncate_to_field(*value);
  return finished(ScanOutcome::assigned);
}

Step ValueScanner::take_logical() {
  if (field_ == FieldKind::text) return finished(ScanOutcome::syntax_error);
  // Only the first letter counts; the rest of the token is dropped with the
  // rest of the line.
  const int letter = cursor_.current();
  integer_ = (letter == 'T' || letter == 't') ? -1 : 0;
  return finished(ScanOutcome::assigned);
}

ScanOutcome ValueScanner::take_quoted() {
  const int delimiter = cursor_.current();
  cursor_.advance();
  for (;;) {
    const int c = cursor_.current();
    if (c == LineCursor::kEndOfLine) {
      // The value goes on with the next line; no line end becomes part of it.
      if (const auto status = cursor_.next_line(); status != LineSource::Status::line) {
        return outcome_of(status);
      }
      continue;
    }
    cursor_.advance();
    if (c == delimiter) {
      // Doubled, it stands for itself; alone (also last on its line) it closes.
      if (cursor_.current() != delimiter) return ScanOutcome::assigned;
      cursor_.advance();
    }
    if (!append(static_cast<char>(c))) return ScanOutcome::syntax_error;
  }
}

ScanOutcome ValueScanner::take_unquoted() {
  // The first character belongs to the value whatever it is.
  if (!append(static_cast<char>(cursor_.current()))) return ScanOutcome::syntax_error;
  cursor_.advance();
  return continue_unquoted();
}

ScanOutcome ValueScanner::continue_unquoted() {
  for (int c = cursor_.current();
       c != LineCursor::kEndOfLine && !ascii::is(c, ascii::ends_unquoted); c = cursor_.current()) {
    if (!append(static_cast<char>(c))) return ScanOutcome::syntax_error;
    cursor_.advance();
  }
  return ScanOutcome::assigned;
}

bool ValueScanner::append(char c) {
  // The last byte of the buffer is never filled: the longest value is one
  // less than the buffer.
  if (length_ + 1 >= limit_) return false;
  buffer_[length_++] = c;
  return true;
}

}  // namespace

ScanOutcome scan_text_value(LineSource& lines, std::span<char> value_buffer,
                            std::span<char> field) {
  ValueScanner scanner(lines, value_buffer, FieldKind::text);
  const ScanOutcome outcome = scanner.scan();
  if (outcome == ScanOutcome::assigned) {
    const std::string_view value =
        scanner.text().substr(0, kept_length(scanner.text(), field.size()));
    std::copy(value.begin(), value.end(), field.begin());
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(value.size()), field.end(), ' ');
  }
  return outcome;
}

ScanOutcome scan_integer_value(LineSource& lines, std::span<char> value_buffer,
                               std::int32_t& field) {
  ValueScanner scanner(lines, value_buffer, FieldKind::integer);
  const ScanOutcome outcome = scanner.scan();
  if (outcome == ScanOutcome::assigned) field = scanner.integer();
  return outcome;
}

}  // namespace text
