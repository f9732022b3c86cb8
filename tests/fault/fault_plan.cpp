/*
 * Reads up to four fault plans from EXAMDRAW_FAULT when arm runs, then numbers every platform call
 * per kind and every allocation, and tells each caller whether that call must fail and with which
 * code. The calls are kept in fixed arrays, and note_open and note_size amend the most recently
 * recorded call, so each must follow the count_call it belongs to. Allocations are numbered only
 * after arm has set armed, so allocations made before it are neither counted nor failed.
 * write_trace dumps the record through a raw descriptor when the program ends.
 */
#include "fault_plan.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fault {

namespace {

// Kept in the order of Kind: parse_kind and the trace index this array by the enum's value.
constexpr std::array<const char*, kKindCount> kKindNames = {
    "open", "write", "truncate", "close", "seek", "read", "unread", "same_file", "alloc"};

struct Plan {
  bool active = false;
  Kind kind = Kind::open;
  long ordinal = 0;
  std::uint32_t code = 0;
  // With lasting, every call of the kind after ordinal fails too.
  bool lasting = false;
};

// One counted call, kept for the trace. Fixed storage: the trace must not
// change the allocations it counts.
struct Call {
  Kind kind;
  long ordinal;
  std::intptr_t handle;
  std::size_t size;
  int name;  // index into names, or -1
};

// Once the array is full, later calls are still counted and can still fail, but they are not
// traced.
constexpr std::size_t kMaxCalls = 1 << 16;
constexpr std::size_t kMaxNames = 16;
constexpr std::size_t kNameLength = 512;

// Several faults at once, for the failures that show only together (a
// failure that ends the run, then the closes of its ending).
constexpr std::size_t kMaxPlans = 4;
std::array<Plan, kMaxPlans> plans;
// Zero can mean "not yet" because parse_plan refuses any ordinal below 1.
std::array<long, kMaxPlans> injected_ordinals{};  // 0: not injected yet
std::array<long, kKindCount> counts{};
std::array<Call, kMaxCalls> calls;
std::size_t call_count = 0;
std::array<std::array<char, kNameLength>, kMaxNames> names;
std::size_t name_count = 0;
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};

bool parse_kind(const char* text, std::size_t length, Kind& kind) {
  for (std::size_t i = 0; i < kKindCount; ++i) {
    // The length check stops a prefix such as "op" from matching "open".
    if (std::strlen(kKindNames[i]) == length && std::strncmp(text, kKindNames[i], length) == 0) {
      kind = static_cast<Kind>(i);
      return true;
    }
  }
  return false;
}

[[noreturn]] void refuse_plan(const char* text) {
  std::fprintf(stderr, "examdraw_faulty: bad EXAMDRAW_FAULT '%s'\n", text);
  // Ends at once with status 125, without atexit handlers or static destructors.
  std::_Exit(125);
}

// "<kind>:<ordinal>:<code>[:lasting]", up to the end or a comma; anything
// else is refused loudly, since a test that meant to inject a fault must not
// pass without one. Returns where the next plan starts, or nullptr.
const char* parse_plan(const char* text, const char* whole, Plan& parsed) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr || !parse_kind(text, static_cast<std::size_t>(colon - text), parsed.kind)) {
    refuse_plan(whole);
  }
  char* end = nullptr;
  // "write:3:28" gives ordinal 3 and code 28; without a code field, as in "alloc:5", code stays 0.
  parsed.ordinal = std::strtol(colon + 1, &end, 10);
  if (*end == ':') parsed.code = static_cast<std::uint32_t>(std::strtoul(end + 1, &end, 10));
  if (std::strncmp(end, ":lasting", 8) == 0) {
    parsed.lasting = true;
    end += 8;
  }
  // Text that is not a number makes strtol return 0, which this check refuses.
  if ((*end != '\0' && *end != ',') || parsed.ordinal < 1) refuse_plan(whole);
  parsed.active = true;
  return *end == ',' ? end + 1 : nullptr;
}

// The plan that the call hits, or kMaxPlans.
std::size_t plan_hit(Kind kind, long ordinal) {
  for (std::size_t i = 0; i < kMaxPlans; ++i) {
    const Plan& plan = plans[i];
    if (!plan.active || plan.kind != kind) continue;
    // A lasting plan at ordinal 2 hits calls 2, 3, 4 and so on; when several plans match, the
    // lowest index wins.
    if (ordinal == plan.ordinal || (plan.lasting && ordinal > plan.ordinal)) return i;
  }
  return kMaxPlans;
}

void record_injection(std::size_t plan, long ordinal) {
  // Only the first hit is kept, so a lasting plan reports where it began.
  if (injected_ordinals[plan] == 0) injected_ordinals[plan] = ordinal;
}

}  // namespace

void arm() {
  if (const char* text = std::getenv("EXAMDRAW_FAULT"); text != nullptr && *text != '\0') {
    const char* next = text;
    for (std::size_t i = 0; next != nullptr; ++i) {
      // A fifth plan is refused before it is parsed.
      if (i == kMaxPlans) refuse_plan(text);
      next = parse_plan(next, text, plans[i]);
    }
  }
  // Set even when no plan is given, so the trace's allocation count is still gathered.
  armed.store(true);
}

std::uint32_t count_call(Kind kind, std::intptr_t handle) {
  // Counted from 1 for each kind, whether or not any plan names the kind.
  const long ordinal = ++counts[static_cast<std::size_t>(kind)];
  // The size and name stay 0 and -1 unless note_size or note_open fill them in afterwards.
  if (call_count < kMaxCalls) calls[call_count++] = {kind, ordinal, handle, 0, -1};
  const std::size_t plan = plan_hit(kind, ordinal);
  if (plan == kMaxPlans) return 0;
  record_injection(plan, ordinal);
  return plans[plan].code;
}

void note_open(std::intptr_t handle, const char* name) {
  // Once 16 names are stored, later opens keep the handle that count_call recorded and get no
  // name.
  if (call_count == 0 || name_count == kMaxNames) return;
  Call& call = calls[call_count - 1];
  call.handle = handle;
  // Names longer than 511 characters are cut short.
  std::snprintf(names[name_count].data(), kNameLength, "%s", name);
  call.name = static_cast<int>(name_count++);
}

void note_size(std::size_t size) {
  if (call_count > 0) calls[call_count - 1].size = size;
}

bool allocation_fails() {
  if (!armed.load(std::memory_order_relaxed)) return false;
  // fetch_add returns the previous value, so adding 1 gives the 1-based ordinal.
  const long ordinal = allocations.fetch_add(1) + 1;
  const std::size_t plan = plan_hit(Kind::alloc, ordinal);
  if (plan == kMaxPlans) return false;
  record_injection(plan, ordinal);
  return true;
}

void write_trace() {
  const char* path = std::getenv("EXAMDRAW_FAULT_TRACE");
  if (path == nullptr || *path == '\0') return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::array<char, kNameLength + 64> line;
  const auto put = [&](int length) {
    if (length > 0) {
      // snprintf returns the length it would have written. Clamping it writes only what fits in
      // the buffer, without the terminator. A failed write is ignored.
      const auto size = std::min(static_cast<std::size_t>(length), line.size() - 1);
      if (::write(fd, line.data(), size) < 0) return;
    }
  };
  for (std::size_t i = 0; i < call_count; ++i) {
    const Call& call = calls[i];
    const char* kind = kKindNames[static_cast<std::size_t>(call.kind)];
    if (call.name >= 0) {
      put(std::snprintf(line.data(), line.size(), "%s %ld %ld %s\n", kind, call.ordinal,
                        static_cast<long>(call.handle),
                        names[static_cast<std::size_t>(call.name)].data()));
    } else if (call.kind == Kind::write) {
      put(std::snprintf(line.data(), line.size(), "%s %ld %ld %zu\n", kind, call.ordinal,
                        static_cast<long>(call.handle), call.size));
    } else {
      put(std::snprintf(line.data(), line.size(), "%s %ld %ld\n", kind, call.ordinal,
                        static_cast<long>(call.handle)));
    }
  }
  // Written after every call line, and followed by one line for each plan that fired.
  put(std::snprintf(line.data(), line.size(), "alloc %ld\n", allocations.load()));
  for (std::size_t i = 0; i < kMaxPlans; ++i) {
    if (injected_ordinals[i] == 0) continue;
    put(std::snprintf(line.data(), line.size(), "injected %s %ld\n",
                      kKindNames[static_cast<std::size_t>(plans[i].kind)], injected_ordinals[i]));
  }
  ::close(fd);
}

}  // namespace fault
