#!/bin/sh
# Runs check_rooms.sh (same arguments) on the fixture's two rooms and passes
# only when it fails, naming the lower room's call up and no other call: the
# upper room's call down is allowed.
set -u
output=$(sh "$(dirname "$0")/check_rooms.sh" "$@")
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 1 ]; then
  echo "expected the check to fail with status 1, got $status"
  exit 1
fi
expected="check_rooms: lower calls into upper, which it may not use: upper_count()"
if ! printf '%s\n' "$output" | grep -qxF "$expected"; then
  echo "expected: $expected"
  exit 1
fi
if [ "$(printf '%s\n' "$output" | grep -c ' calls into ')" -ne 1 ]; then
  echo "expected the one upward call alone"
  exit 1
fi
