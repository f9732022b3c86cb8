#!/bin/sh
# Runs check_handed_down.sh (NM, then rooms and archives) on the fixture's two
# rooms, where the upper one implements an interface the lower one calls
# through. Passes only when the check fails while the interface is not named,
# passes once it is, and fails again for a name that nothing derives from.
set -u
check="$(dirname "$0")/check_handed_down.sh"
nm_program=$1
shift

expect() {
  expected_status=$1 expected_line=$2 handed_down=$3
  shift 3
  output=$(sh "$check" "$nm_program" "$handed_down" "$@")
  status=$?
  printf '%s\n' "$output"
  if [ "$status" -ne "$expected_status" ]; then
    echo "with \"$handed_down\": expected status $expected_status, got $status"
    exit 1
  fi
  if ! printf '%s\n' "$output" | grep -qxF "$expected_line"; then
    echo "with \"$handed_down\": expected the line: $expected_line"
    exit 1
  fi
}

expect 1 "check_handed_down: upper derives from lower::Sink of room lower, which is not named as handed down" "" "$@"
expect 0 "check_handed_down: 2 rooms, every class derived across rooms is named (1)" "lower::Sink" "$@"
expect 1 "check_handed_down: lower::Gone is named as handed down, but no other room derives from it" "lower::Sink,lower::Gone" "$@"
