#!/usr/bin/env bash
# The package step's check that the .zip holds the executable the VM tested
# (tested_exe_is, .ci/lib/tested-exe.sh), on files of its own: it passes for a
# record of the very file, and fails for every record that does not name that
# content, a record of another file first of all.
#   tests/packaging/tested_exe_test.sh <.ci/lib/tested-exe.sh>
set -euo pipefail
. "$1"

scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
printf 'the tested executable\n' >"$scratch/tested.exe"
printf 'another executable\n' >"$scratch/other.exe"
(cd "$scratch" && sha256sum tested.exe >tested.sha256 && sha256sum other.exe >other.sha256)

failures=0
expect() {
  local expected=$1 what=$2 status=0
  shift 2
  "$@" 2>"$scratch/said" || status=$?
  if [ "$expected" = pass ] && [ "$status" -ne 0 ]; then
    echo "FAILED: $what: refused ($(cat "$scratch/said"))"
    failures=$((failures + 1))
  elif [ "$expected" = fail ] && [ "$status" -eq 0 ]; then
    echo "FAILED: $what: accepted"
    failures=$((failures + 1))
  elif [ "$expected" = pass ]; then
    echo "ok: $what: accepted"
  else
    echo "ok: $what: refused ($(cat "$scratch/said"))"
  fi
}

expect pass "the record of the file itself" tested_exe_is "$scratch/tested.sha256" "$scratch/tested.exe"
# The file renamed, as in the .zip: the content is what counts.
cp "$scratch/tested.exe" "$scratch/examdraw.exe"
expect pass "the same content under another name" tested_exe_is "$scratch/tested.sha256" "$scratch/examdraw.exe"

expect fail "a record of another file" tested_exe_is "$scratch/other.sha256" "$scratch/tested.exe"
expect fail "the record, another file" tested_exe_is "$scratch/tested.sha256" "$scratch/other.exe"
printf 'changed' >>"$scratch/examdraw.exe"
expect fail "the file changed after the test" tested_exe_is "$scratch/tested.sha256" "$scratch/examdraw.exe"
expect fail "no record" tested_exe_is "$scratch/none.sha256" "$scratch/tested.exe"
: >"$scratch/empty.sha256"
expect fail "an empty record" tested_exe_is "$scratch/empty.sha256" "$scratch/tested.exe"
echo "tested" >"$scratch/word.sha256"
expect fail "a record without a SHA-256" tested_exe_is "$scratch/word.sha256" "$scratch/tested.exe"
cat "$scratch/other.sha256" "$scratch/tested.sha256" >"$scratch/two.sha256"
expect fail "a record of two files" tested_exe_is "$scratch/two.sha256" "$scratch/tested.exe"
expect fail "no file" tested_exe_is "$scratch/tested.sha256" "$scratch/missing.exe"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
