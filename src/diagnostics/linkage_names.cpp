#include "diagnostics/linkage_names.h"

#include <cstddef>

namespace diagnostics {

namespace {

// Characters, not pointers: a table of pointers would be relocated, page by
// page, at every start of a position-independent program.
struct OperatorName {
  char code[3];
  char spelling[18];
};

constexpr OperatorName kOperators[] = {
    {"nw", "operator new"},      {"na", "operator new[]"}, {"dl", "operator delete"},
    {"da", "operator delete[]"}, {"cl", "operator()"},     {"ix", "operator[]"},
    {"eq", "operator=="},        {"ne", "operator!="},     {"lt", "operator<"},
    {"gt", "operator>"},         {"le", "operator<="},     {"ge", "operator>="},
    {"aS", "operator="},         {"pl", "operator+"},      {"mi", "operator-"},
    {"ml", "operator*"},         {"dv", "operator/"},      {"ls", "operator<<"},
    {"rs", "operator>>"},        {"pt", "operator->"},     {"cv", "operator"},
};

// A reader over the linkage name; any inconsistency sets `failed`.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool failed() const { return failed_; }
  char peek(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  void skip(std::size_t count = 1) { at_ += count; }
  bool is_digit() const { return peek() >= '0' && peek() <= '9'; }

  // <length><identifier>
  std::string_view source_name() {
    std::size_t length = 0;
    while (is_digit()) {
      length = length * 10 + static_cast<std::size_t>(peek() - '0');
      skip();
      if (length > text_.size()) return fail();
    }
    if (at_ + length > text_.size()) return fail();
    const std::string_view name = text_.substr(at_, length);
    skip(length);
    return name;
  }

  // Up to and including the next '_' (substitutions, template parameters).
  void skip_past_underscore() {
    while (peek() != '_' && peek() != '\0') skip();
    if (peek() == '\0') fail();
    skip();
  }

  // A group opened by I, N, Z, X, L, J or F, up to its matching E.
  void skip_group() {
    int depth = 0;
    do {
      const char c = peek();
      if (c == '\0') {
        fail();
        return;
      }
      if (is_digit()) {
        source_name();
        continue;
      }
      // Substitutions and template parameters: S_, S0_, T_, T1_ (digits and
      // capitals up to an underscore); St, Sa and the like are two letters.
      if (c == 'S' || c == 'T') {
        const char next = peek(1);
        if (next == '_' || (next >= '0' && next <= '9') || (next >= 'A' && next <= 'Z')) {
          skip_past_underscore();
        } else {
          skip(2);
        }
        continue;
      }
      // Lambda closure types (Ul...E) and decltype (Dt...E, DT...E) close
      // with an E of their own too.
      if ((c == 'U' && peek(1) == 'l') || (c == 'D' && (peek(1) == 't' || peek(1) == 'T'))) {
        ++depth;
        skip(2);
        continue;
      }
      if (c == 'I' || c == 'N' || c == 'Z' || c == 'X' || c == 'L' || c == 'J' || c == 'F') {
        ++depth;
      }
      if (c == 'E') --depth;
      skip();
    } while (depth > 0 && !failed_);
  }

  // One unqualified name; `last` keeps the latest identifier for
  // constructors and destructors, which have none of their own.
  std::string_view unqualified(std::string_view last) {
    const char c = peek();
    if (is_digit()) return source_name();
    if (c == 'L') {  // internal linkage
      skip();
      return unqualified(last);
    }
    if (c == 'C' || (c == 'D' && peek(1) >= '0' && peek(1) <= '5')) {
      skip(2);
      return last;
    }
    if (c == 'U' && peek(1) == 'l') {
      skip_group_from_lambda();
      return "{lambda}";
    }
    if (c == 'U' && peek(1) == 't') {
      skip_past_underscore();
      return "{unnamed}";
    }
    for (const OperatorName& op : kOperators) {
      if (c == op.code[0] && peek(1) == op.code[1]) {
        skip(2);
        return std::string_view(op.spelling);
      }
    }
    return fail();
  }

  // The last unqualified name of a <name>.
  std::string_view name() {
    std::string_view last;
    if (peek() == 'N') {
      skip();
      while (peek() == 'r' || peek() == 'V' || peek() == 'K' || peek() == 'R' || peek() == 'O') {
        skip();
      }
      while (!failed_ && peek() != 'E') {
        last = component(last);
      }
      skip();
      return last;
    }
    if (peek() == 'Z') {
      // A routine local to another: Z <encoding> E <entity>.
      skip();
      name();
      skip_function_type();
      if (peek() != 'E') return fail();
      skip();
      if (peek() == 's') return "{string}";
      return name();
    }
    if (peek() == 'S' && peek(1) == 't') skip(2);
    last = unqualified(last);
    if (peek() == 'I') skip_group();
    return last;
  }

 private:
  std::string_view component(std::string_view last) {
    const char c = peek();
    if (c == 'S') {
      if (peek(1) == 't' || peek(1) == 'a' || peek(1) == 'b' || peek(1) == 's' || peek(1) == 'i' ||
          peek(1) == 'o' || peek(1) == 'd') {
        skip(2);
      } else {
        skip_past_underscore();
      }
      return last;
    }
    if (c == 'T') {
      skip_past_underscore();
      return last;
    }
    if (c == 'I') {
      skip_group();
      return last;
    }
    if (c == 'B') {  // ABI tag
      skip();
      source_name();
      return last;
    }
    return unqualified(last);
  }

  // Ul <parameter types> E [<number>] _
  void skip_group_from_lambda() {
    skip(2);
    while (peek() != 'E' && peek() != '\0') {
      if (is_digit()) {
        source_name();
      } else if (peek() == 'I' || peek() == 'N' || peek() == 'Z') {
        skip_group();
      } else {
        skip();
      }
    }
    if (peek() == '\0') {
      fail();
      return;
    }
    skip();
    skip_past_underscore();
  }

  // The parameter types of a local routine's enclosing encoding, up to the E
  // that closes the Z.
  void skip_function_type() {
    while (!failed_ && peek() != 'E' && peek() != '\0') {
      if (is_digit()) {
        source_name();
      } else if (peek() == 'I' || peek() == 'N' || peek() == 'Z' || peek() == 'X' ||
                 peek() == 'J') {
        skip_group();
      } else {
        skip();
      }
    }
  }

  std::string_view fail() {
    failed_ = true;
    return {};
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

std::string_view routine_name_from_linkage_name(std::string_view linkage_name) {
  if (!linkage_name.starts_with("_Z")) return linkage_name;
  Reader reader(linkage_name.substr(2));
  const std::string_view name = reader.name();
  if (reader.failed() || name.empty()) return linkage_name;
  return name;
}

}  // namespace diagnostics
