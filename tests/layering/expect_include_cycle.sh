#!/bin/sh
# Runs check_include_cycles.sh (same argument) on the fixture's planted cycle
# and passes only when it fails naming that cycle alone: a unit whose source
# includes its own header, and a header included from two units of the cycle,
# are no cycle.
set -u
output=$(sh "$(dirname "$0")/check_include_cycles.sh" "$@")
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 1 ]; then
  echo "expected the check to fail with status 1, got $status"
  exit 1
fi
expected="check_include_cycles: units include each other: room/alpha -> room/beta -> room/gamma -> room/alpha"
if ! printf '%s\n' "$output" | grep -qxF "$expected"; then
  echo "expected: $expected"
  exit 1
fi
if [ "$(printf '%s\n' "$output" | grep -c ' include each other: ')" -ne 1 ]; then
  echo "expected the one planted cycle alone"
  exit 1
fi
