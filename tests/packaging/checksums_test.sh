#!/usr/bin/env bash
# The package step's SHA256SUMS (write_checksums and check_checksums,
# .ci/lib/checksums.sh), on a folder of made-up packages: what the step writes
# passes the check, and the check refuses every SHA256SUMS that does not sum
# exactly the files in the folder, the page left out and the lone sum of
# empty input first of all.
#   tests/packaging/checksums_test.sh <.ci/lib/checksums.sh>
set -euo pipefail
. "$1"

scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
version=1.0.0
shipped_page="examdraw.html examdraw-1.0.0-web.zip"
folder=$scratch/packages
mkdir "$folder"
for name in examdraw_1.0.0_amd64.deb examdraw_1.0.0_arm64.deb examdraw-1.0.0-win32.zip examdraw.html \
  examdraw-1.0.0-web.zip; do
  printf 'the bytes of %s\n' "$name" >"$folder/$name"
done

failures=0
expect() {
  local expected=$1 what=$2 status=0
  check_checksums "$folder" >"$scratch/said" 2>&1 || status=$?
  if [ "$expected" = pass ] && [ "$status" -ne 0 ]; then
    echo "FAILED: $what: refused ($(tr '\n' ' ' <"$scratch/said"))"
    failures=$((failures + 1))
  elif [ "$expected" = fail ] && [ "$status" -eq 0 ]; then
    echo "FAILED: $what: accepted"
    failures=$((failures + 1))
  elif [ "$expected" = pass ]; then
    echo "ok: $what: accepted"
  else
    echo "ok: $what: refused ($(tr '\n' ' ' <"$scratch/said"))"
  fi
}
# SHA256SUMS as sha256sum writes it for the names given, in the folder.
sums_of() {
  (cd "$folder" && sha256sum -- "$@" >SHA256SUMS)
}

write_checksums "$folder"
expect pass "what the package step writes"
cp "$folder/SHA256SUMS" "$scratch/written"

sums_of examdraw_1.0.0_amd64.deb examdraw_1.0.0_arm64.deb examdraw-1.0.0-win32.zip examdraw-1.0.0-web.zip
expect fail "the page left out"
(cd "$folder" && sha256sum </dev/null >SHA256SUMS)
expect fail "the lone sum of empty input"
: >"$folder/SHA256SUMS"
expect fail "an empty SHA256SUMS"
rm "$folder/SHA256SUMS"
expect fail "no SHA256SUMS"
sums_of examdraw_1.0.0_amd64.deb examdraw_1.0.0_arm64.deb examdraw-1.0.0-win32.zip examdraw.html examdraw.html \
  examdraw-1.0.0-web.zip
expect fail "a name listed twice"
{ cat "$scratch/written"; echo; } >"$folder/SHA256SUMS"
expect fail "an empty line"
sed 's/^\(.\{64\}\)  /\1 */' "$scratch/written" >"$folder/SHA256SUMS"
expect fail "names marked binary"

cp "$scratch/written" "$folder/SHA256SUMS"
printf 'changed\n' >>"$folder/examdraw_1.0.0_arm64.deb"
expect fail "a package changed after its sum"
printf 'the bytes of %s\n' examdraw_1.0.0_arm64.deb >"$folder/examdraw_1.0.0_arm64.deb"
expect pass "the package as it was summed"
mv "$folder/examdraw.html" "$scratch/"
expect fail "a summed file gone"
mv "$scratch/examdraw.html" "$folder/"

# A file the step adds beside the packages is shipped: the step's sums must
# name it.
printf 'notes\n' >"$folder/notes.txt"
expect fail "a file in the folder without a sum"
rm "$folder/notes.txt"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
