/*
 * Reads the seven environment variables into one Switches object and hands out that same object on
 * every later call. Flag variables go through switch_is_on, while file variables are taken as they
 * are, with unset read as empty. switches() fills the object on its first call and publishes it
 * through an atomic flag, so that first call must finish before any other thread or handler calls
 * it.
 */
#include "diagnostics/switches.h"

#include <atomic>

#include "platform/process.h"

namespace diagnostics {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool switch_variable(const char* name) {
  // An unset variable counts as off, the same as an empty one.
  const std::optional<std::string> value = platform::environment_variable(name);
  return value && switch_is_on(*value);
}

std::string file_variable(const char* name) {
  // An unset variable gives an empty name, which the callers read as "none".
  return platform::environment_variable(name).value_or(std::string());
}

// Reads the variables from the environment.
Switches read_switches() {
  Switches read;
  read.disable_stack_trace = switch_variable("FOR_DISABLE_STACK_TRACE");
  read.full_source_file_spec = switch_variable("FOR_FULL_SRC_FILE_SPEC");
  read.diagnostic_log_file = file_variable("FOR_DIAGNOSTIC_LOG_FILE");
  read.disable_diagnostic_display = switch_variable("FOR_DISABLE_DIAGNOSTIC_DISPLAY");
  read.error_stream_file = file_variable("FORT0");
  read.no_error_dialogs = switch_variable("FOR_NOERROR_DIALOGS");
  read.ignore_exceptions = switch_variable("FOR_IGNORE_EXCEPTIONS");
  return read;
}

// Filled once; a plain flag instead of a function-local static, whose guard
// takes a lock that a signal handler must not wait for.
Switches process_switches;
std::atomic<bool> switches_read{false};

}  // namespace

bool switch_is_on(std::string_view value) {
  // "Yes" and "t" are on; "0", "000", "10x" and "false" are off; "007" is on.
  if (value.empty()) return false;
  const char first = value.front();
  if (first == 'T' || first == 't' || first == 'Y' || first == 'y') return true;
  bool nonzero = false;
  for (const char c : value) {
    if (!is_digit(c)) return false;
    nonzero |= c != '0';
  }
  return nonzero;
}

const Switches& switches() {
  // The acquire load pairs with the release store, so a caller that sees true also sees the filled
  // object.
  if (!switches_read.load(std::memory_order_acquire)) {
    process_switches = read_switches();
    switches_read.store(true, std::memory_order_release);
  }
  return process_switches;
}

void apply_error_dialog_switch() {
  // When the switch is off, nothing is asked of the OS.
  if (switches().no_error_dialogs) platform::suppress_error_dialogs();
}

}  // namespace diagnostics
