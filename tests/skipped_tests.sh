#!/bin/sh
# Prints every test that the ctest run just finished skipped, with the reason
# the test gave. ctest runs it after the tests (CTEST_CUSTOM_POST_TEST, written
# by tests/CMakeLists.txt), because --output-on-failure shows the output of
# failed tests only. It reads ctest's own log; it never fails the test run.
#   tests/skipped_tests.sh <build>/Testing/Temporary
# At that moment ctest is still writing the run's log under a temporary name
# (LastTest.log.tmp) and LastTest.log is the previous run's: the newest of them
# is this run's.
log=$(ls -t "$1"/LastTest.log* 2>/dev/null | head -n 1)
[ -n "$log" ] && [ -r "$log" ] || exit 0
awk '
  # A test block starts with "<i>/<n> Testing: <name>".
  /^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, ": ") + 2); first = ""; reason = ""; next_is_reason = 0; next }
  /^Output:$/ { in_output = 1; getline; next }       # the line of dashes under it
  /^<end of output>$/ { in_output = 0; next }
  in_output && next_is_reason && reason == "" && NF { reason = $0; next_is_reason = 0 }
  in_output && / Skipped$/ { next_is_reason = 1 }     # GoogleTest: "<file>:<line>: Skipped", then the reason
  in_output && first == "" && NF { first = $0 }       # any other test: the first line it wrote
  /^Skip regular expression found in output/ {
    skipped[name] = (reason != "" ? reason : first)
    count++
  }
  END {
    if (count == 0) exit
    printf "%d tests were skipped, each for the reason shown:\n", count
    for (n in skipped) print "  " n ": " skipped[n] | "sort"
  }
' "$log"
exit 0
