#!/usr/bin/env bash
# The Linux packages: the install tree holds the program, the manual page, the
# teacher's guides (also as one web page) and the licence; the Debian package
# holds the same with a copyright file, is lint-free, installs into a scratch
# root and runs there. The arm64 package beside it (.ci/lib/arm64-deb.sh). Both
# are left in out/packages/. A piece of .ci/steps/50-package.sh.
set -euo pipefail
cd "$(dirname "$0")/../../.."
source .ci/lib/package.sh
source .ci/lib/guide-page.sh
configure_native
cmake --build "$build" -j4
echo "examdraw $version"
mkdir -p "$out"
# A package of this version left from an earlier run must not be shipped, nor
# the sums of the packages it replaces.
rm -f "$out"/examdraw_"$version"_*.deb "$out/SHA256SUMS"

# --- cmake --install.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ -x "$scratch/prefix/bin/examdraw" ] || fail "install tree lacks bin/examdraw"
[ -f "$scratch/prefix/share/man/man1/examdraw.1" ] || fail "install tree lacks share/man/man1/examdraw.1"
for doc in $docs; do
  [ -f "$scratch/prefix/share/doc/examdraw/$doc" ] || fail "install tree lacks share/doc/examdraw/$doc"
done
echo "install tree holds bin/examdraw, share/man/man1/examdraw.1 and share/doc/examdraw/{${docs// /,}}"

# Runs an installed program once in an empty directory with the answers X1 and
# 3, and checks the exit status, the console output and the result file.
check_run() {
  local program=$1 dir=$2 status=0
  mkdir -p "$dir"
  (cd "$dir" && printf 'X1\n3\n' | "$program" >console.out 2>console.err) || status=$?
  [ "$status" -eq 0 ] || fail "$program ended with status $status: $(cat "$dir/console.err")"
  [ ! -s "$dir/console.err" ] || fail "$program wrote to standard error: $(cat "$dir/console.err")"
  [ "$(wc -c <"$dir/console.out")" -eq 62 ] || fail "$program wrote $(wc -c <"$dir/console.out") console bytes, not 62"
  local result="$dir/Numere de ordine - Grupa X1    .rez"
  [ -f "$result" ] || fail "$program left no result file: $(ls "$dir")"
  [ "$(wc -c <"$result")" -eq 175 ] || fail "result file has $(wc -c <"$result") bytes, not 175"
  cmp -s <(head -c 15 "$result") <(printf ' GRUPA X1    \r\n') || fail "result file header: $(head -c 15 "$result" | od -c)"
}

# --- The Debian package.
cpack --config "$build/CPackConfig.cmake" -B "$scratch/deb" >/dev/null
deb=$scratch/deb/examdraw_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "cpack made no $deb: $(ls "$scratch/deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
# The maintainer is the project, at an address of its home page.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$maintainer" = "the examdraw authors <authors@$(sed 's|^[a-z]*://||; s|/.*||' <<<"$homepage")>" ] \
  || fail "package maintainer is not the project: $maintainer"
[ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] || fail "package home page is not $homepage"
[ -n "$(dpkg-deb -f "$deb" Section)" ] || fail "package has no section"
# One static executable: no library, so no C library version, to depend on.
[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "the package depends on $(dpkg-deb -f "$deb" Depends)"
contents=$(dpkg-deb -c "$deb")
check_page_in_deb "$contents"
grep -q ' \./usr/bin/examdraw$' <<<"$contents" || fail "package lacks /usr/bin/examdraw"
grep -q ' \./usr/share/man/man1/examdraw\.1\.gz$' <<<"$contents" || fail "package lacks the manual page"
grep -q ' \./usr/share/doc/examdraw/changelog\.gz$' <<<"$contents" || fail "package lacks its changelog"
grep -q ' \./usr/share/lintian/overrides/examdraw$' <<<"$contents" || fail "package lacks its lintian overrides"
for doc in $docs; do
  grep -q " \./usr/share/doc/examdraw/$doc\$" <<<"$contents" || fail "package lacks /usr/share/doc/examdraw/$doc"
done
dpkg -x "$deb" "$scratch/root"
page=$build/man/examdraw.1
zcat "$scratch/root/usr/share/man/man1/examdraw.1.gz" | cmp -s - "$page" || fail "packaged manual page differs from $page"
for doc in ghid-profesor.md teacher-guide.md; do
  cmp -s "$scratch/root/usr/share/doc/examdraw/$doc" "docs/$doc" || fail "packaged $doc differs from docs/$doc"
done
copyright=$scratch/root/usr/share/doc/examdraw/copyright
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  || fail "the copyright file is not in the machine-readable format"
grep -q '^Copyright: 2026 the examdraw authors$' "$copyright" || fail "the copyright file names no copyright holder"
grep -q '^License: Expat$' "$copyright" || fail "the copyright file names no licence"
check_guide_page "$scratch/root/usr/share/doc/examdraw/Ghid-profesor.html"
# Every part linked into the program, with its licence.
for part in '^License: BSD-3-clause-libbacktrace$' '^License: LGPL-2.1+$' 'The GNU C Library' \
  'relink' '^License: GPL-3+ with GCC-exception-3.1$' 'Written by Ian Lance Taylor'; do
  grep -q -- "$part" "$copyright" || fail "the copyright file lacks: $part"
done
file -b "$scratch/root/usr/bin/examdraw" | grep -qE 'static-pie linked|statically linked' \
  || fail "the packaged program is not statically linked: $(file -b "$scratch/root/usr/bin/examdraw")"
check_run "$scratch/root/usr/bin/examdraw" "$scratch/run-deb"
# Hardened: full RELRO (relocated data read-only, bound at start), the stack
# canary's check linked in. (hardening-check misreads a static-pie program.)
program=$scratch/root/usr/bin/examdraw
grep -q GNU_RELRO <<<"$(readelf -lW "$program")" || fail "the program has no RELRO segment"
if grep -q 'DYN' <<<"$(readelf -hW "$program")"; then
  grep -q 'BIND_NOW' <<<"$(readelf -dW "$program")" || fail "the program is not bound at start (-z now)"
fi
grep -q ' __stack_chk_fail$' <<<"$(nm "$program")" || fail "the program was built without the stack protector"
# lintian: no error or warning that the package does not override with its reason.
if command -v lintian >/dev/null; then
  lintian_status=0
  lintian_report=$(lintian --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
  lintian_report=$(grep -v '^running with root privileges' <<<"$lintian_report" || true)
  [ "$lintian_status" -eq 0 ] || fail "lintian:"$'\n'"$lintian_report"
  echo "lintian: no error or warning${lintian_report:+ (}${lintian_report//$'\n'/; }${lintian_report:+)}"
elif [ "${CI:-}" = true ]; then
  fail "lintian is not installed (apt-get install lintian)"
else
  echo "NOTE: lintian not installed, the package was not linted (apt-get install lintian)"
fi
cp "$deb" "$out/"
echo "$(basename "$deb"): installs into a scratch root and runs"

# --- The arm64 package beside it, made and checked by a script of its own.
bash .ci/lib/arm64-deb.sh "$out"
