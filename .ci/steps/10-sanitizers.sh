#!/usr/bin/env bash
# The whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer
# (CMake preset "asan", build-asan/). Any sanitizer report fails the step: in
# a test binary or in the program that a test starts.
#
# The program handles SIGSEGV, SIGBUS, SIGFPE and SIGILL itself (its
# processor-exception diagnostics are tested), so the sanitizers must leave
# those signals alone. Every ending of the program goes through _exit, which
# skips LeakSanitizer's check at exit; the test binaries are still checked.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

cmake --preset asan
cmake --build --preset asan

# Reports also go to files, so that one raised in a child process whose
# output a test does not look at still fails the step.
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=1:abort_on_error=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="log_path=$reports/lsan"
# Tests that cannot work on a sanitized program (libfaketime) skip themselves.
export EXAMDRAW_SANITIZED=1

status=0
ctest --preset asan || status=$?

# Only findings count: a program that a test starts under an address-space
# limit to see whether it fits leaves a start-up note here, not a report.
found=$(grep -l -E 'ERROR: (AddressSanitizer|LeakSanitizer):|runtime error:' "$reports"/* 2>/dev/null || true)
for report in $found; do
  echo "=== sanitizer report $report" >&2
  cat "$report" >&2
  status=1
done
cd "$root"
exit "$status"
