#!/usr/bin/env bash
# Packaging: the manual page lints clean, the install tree holds the program,
# the page, the teacher's guides and the licence, the Debian package holds the
# same (with a copyright file), installs into a scratch root and runs, and the
# 32-bit Windows .zip holds the executable, its launcher, the guide as
# README.txt, the manual and the licence, all texts with CR LF line ends. Both
# hold the guide with its pictures as one web page, Ghid-profesor.html, which
# Chromium, where it is installed, renders with every picture loaded and every
# sentence of both guides shown.
# The packages and their SHA256SUMS are left in out/packages/.
#   EXAMDRAW_PACKAGE_BUILD  native build dir (default build-package)
#   EXAMDRAW_WIN32_BUILD    32-bit Windows cross build dir (default build-win32)
set -euo pipefail
cd "$(dirname "$0")/../.."
export LC_ALL=C

build=${EXAMDRAW_PACKAGE_BUILD:-build-package}
win32=${EXAMDRAW_WIN32_BUILD:-build-win32}
out=out/packages
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "50-package: FAILED: $*" >&2
  exit 1
}

# The page, made by 23-wasm.sh, ships in both packages and beside them.
source .ci/lib/page-to-ship.sh

# The tests are run by the README's command; here only the program is needed.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DEXAMDRAW_BUILD_TESTS=OFF -DEXAMDRAW_BUILD_BENCHMARKS=OFF -DEXAMDRAW_PAGE="$web_page" >/dev/null
cmake --build "$build" -j4
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
echo "examdraw $version"
mkdir -p "$out"
# A package of this version left from an earlier run must not reach SHA256SUMS.
rm -f "$out"/examdraw_"$version"_*.deb "$out"/examdraw-"$version"-*.zip "$out/SHA256SUMS"

# --- The manual page, as configured with the version.
page=$build/man/examdraw.1
grep -q "^\.TH EXAMDRAW 1 .*\"examdraw $version\"" "$page" || fail "$page does not carry version $version"
groff_lint=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed on $page"
[ -z "$groff_lint" ] || fail "groff warnings on $page:"$'\n'"$groff_lint"
if command -v mandoc >/dev/null; then
  mandoc_lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc warnings on $page:"$'\n'"$mandoc_lint"
  [ -z "$mandoc_lint" ] || fail "mandoc warnings on $page:"$'\n'"$mandoc_lint"
else
  echo "NOTE: mandoc not installed, the page was linted with groff only"
fi
echo "manual page lints clean"

# --- cmake --install.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ -x "$scratch/prefix/bin/examdraw" ] || fail "install tree lacks bin/examdraw"
[ -f "$scratch/prefix/share/man/man1/examdraw.1" ] || fail "install tree lacks share/man/man1/examdraw.1"
# The documents a teacher and a packager look for.
docs="ghid-profesor.md teacher-guide.md Ghid-profesor.html LICENSE copyright README.md"
for doc in $docs; do
  [ -f "$scratch/prefix/share/doc/examdraw/$doc" ] || fail "install tree lacks share/doc/examdraw/$doc"
done
echo "install tree holds bin/examdraw, share/man/man1/examdraw.1 and share/doc/examdraw/{${docs// /,}}"

# The teacher's guide, in a language, must help with every error a teacher can
# meet: one paragraph per error number, starting with the word given and the
# language's opening quote.
check_guide_errors() {
  local guide=$1 word=$2 quote=$3 number
  for number in 24 9 28 29 30 38 39 41 42 43 47 59 64 179 200; do
    grep -q "^$word $number, $quote" "$guide" || fail "$guide has no help for error $number ($word $number, $quote...)"
  done
}
check_guide_errors docs/ghid-profesor.md Eroarea „
check_guide_errors docs/teacher-guide.md Error \"

# The project's pages come from its home page in CMakeLists.txt; the README and
# the guides must name the same ones, and the command that builds the packages.
homepage=$(sed -n 's/^CMAKE_PROJECT_HOMEPAGE_URL:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$homepage" ] || fail "no project home page in $build/CMakeCache.txt"
for doc in README.md docs/ghid-profesor.md docs/teacher-guide.md; do
  grep -qF "$homepage/releases" "$doc" || fail "$doc does not name the release page $homepage/releases"
  grep -qF 'bash .ci/steps/50-package.sh' "$doc" || fail "$doc does not name the command that builds the packages"
done
for doc in docs/ghid-profesor.md docs/teacher-guide.md; do
  grep -qF "$homepage/issues" "$doc" || fail "$doc does not name the issue tracker $homepage/issues"
done

# The guide as a web page: every picture of the guides, embedded, so that the
# page is the one file a teacher needs; where Chromium is installed, it renders
# the page and every picture must load.
pictures=$(cat docs/ghid-profesor.md docs/teacher-guide.md | grep -c '^!\[.*\](pictures/.*\.png)$' || true)
[ "$pictures" -gt 0 ] || fail "the guides show no pictures"
check_guide_page() {
  local page=$1 sources
  sources=$(grep -o '<img src="[^"]\{0,30\}' "$page" | sed 's/<img src="//') || true
  [ "$(grep -c . <<<"$sources")" -eq "$pictures" ] || fail "$page has $(grep -c . <<<"$sources") pictures, the guides $pictures"
  ! grep -v '^data:image/png;base64,' <<<"$sources" || fail "$page links a picture instead of holding it"
  local chromium
  chromium=$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)
  if [ -z "$chromium" ]; then
    [ "${CI:-}" != true ] || fail "chromium is not installed: the guide's web page was not rendered (apt-get install chromium)"
    echo "NOTE: chromium is not installed: the guide's web page was not rendered (apt-get install chromium)"
    return
  fi
  # The page as it is, with a script after it that counts the pictures that
  # the browser has loaded and decoded, and copies out the text it shows.
  mkdir -p "$scratch/page"
  { cat "$page"; echo '<script>addEventListener("load", () => { const all = [...document.images];
    document.body.dataset.pictures = all.length + " " + all.filter(i => i.complete && i.naturalWidth > 0).length;
    const text = document.createElement("pre"); text.id = "visible-text"; text.textContent = document.body.innerText;
    document.body.append(text); });</script>'; } \
    >"$scratch/page/guide.html"
  local dom
  dom=$(timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$scratch/page/profile" --virtual-time-budget=10000 --dump-dom \
    "file://$scratch/page/guide.html" 2>"$scratch/page/chromium.err") || fail "chromium failed on $page: $(tail -5 "$scratch/page/chromium.err")"
  grep -q "data-pictures=\"$pictures $pictures\"" <<<"$dom" \
    || fail "chromium loaded not all $pictures pictures of $page: $(grep -o 'data-pictures="[^"]*"' <<<"$dom" || echo 'the page did not load')"
  echo "chromium renders $(basename "$page") with all $pictures pictures loaded"
  # Every sentence of both guides, as they write it, in the text it shows.
  python3 tests/packaging/guide_page_text.py <(cat <<<"$dom") docs/ghid-profesor.md docs/teacher-guide.md \
    || fail "$page loses text of the guides"
  echo "$(basename "$page") shows every sentence of both guides"
}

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

# The packages' checksums, beside them, for whoever downloads them.
# What a release attaches: the packages of this version and their sums.
write_checksums() {
  ship_page_beside_packages
  (cd "$out" && shopt -s nullglob && sha256sum -- examdraw_"$version"_*.deb examdraw-"$version"-*.zip $shipped_page >SHA256SUMS)
  [ -s "$out/SHA256SUMS" ] || fail "no SHA256SUMS written in $out"
  echo "$out/SHA256SUMS: $(cut -d' ' -f3 "$out/SHA256SUMS" | tr '\n' ' ')"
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
# The arm64 package beside it, made and checked by a script of its own.
bash .ci/arm64-deb.sh "$out"
write_checksums

# --- The 32-bit Windows .zip.
if ! command -v i686-w64-mingw32-g++ >/dev/null && ! command -v i686-w64-mingw32-g++-posix >/dev/null; then
  # CI installs everything: there, a .zip not built is a failure.
  [ "${CI:-}" != "true" ] || fail "i686-w64-mingw32-g++ is not installed: the Windows .zip cannot be built"
  echo "NOTE: i686-w64-mingw32-g++ is not installed: the Windows .zip was NOT built (apt-get install g++-mingw-w64-i686)"
  exit 0
fi
cmake --no-warn-unused-cli -S . -B "$win32" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DEXAMDRAW_BUILD_TESTS=OFF -DEXAMDRAW_BUILD_BENCHMARKS=OFF -DEXAMDRAW_PAGE="$web_page" >/dev/null
cmake --build "$win32" -j4
cpack --config "$win32/CPackConfig.cmake" -B "$scratch/zip" >/dev/null
zip=$scratch/zip/examdraw-$version-win32.zip
[ -f "$zip" ] || fail "cpack made no $zip: $(ls "$scratch/zip")"
top=examdraw-$version-win32
entries=$(cmake -E tar tf "$zip" | grep -v '/$' | sort | tr '\n' ' ')
expected="$top/Ghid-profesor.html $top/LICENSE.txt $top/README.txt $top/examdraw-start.cmd $top/examdraw.exe ${web_page:+$top/examdraw.html }$top/examdraw.txt "
[ "$entries" = "$expected" ] || fail "the .zip holds: $entries"
mkdir -p "$scratch/unzip"
(cd "$scratch/unzip" && cmake -E tar xf "$zip")
[ -z "$web_page" ] || cmp -s "$scratch/unzip/$top/examdraw.html" "$web_page" || fail "the .zip's examdraw.html is not $web_page"
exe=$scratch/unzip/$top/examdraw.exe
file -b "$exe" | grep -q '^PE32 executable (console) Intel 80386' || fail "examdraw.exe is $(file -b "$exe")"
if objdump_dlls=$(i686-w64-mingw32-objdump -p "$exe" 2>/dev/null | sed -n 's/.*DLL Name: //p'); then
  ! grep -qiE 'libstdc|libgcc|libwinpthread' <<<"$objdump_dlls" || fail "examdraw.exe needs DLLs not in the .zip: $objdump_dlls"
fi
manual_txt=$scratch/unzip/$top/examdraw.txt
grep -q "examdraw $version" "$manual_txt" || fail "the text manual does not carry version $version"
grep -q $'^EXAMDRAW(1) .*\r$' "$manual_txt" || fail "the text manual lacks its title line or CR LF line ends"
! grep -q $'\b' "$manual_txt" || fail "the text manual holds overstrike backspaces"
! grep -qv $'\r$' "$manual_txt" || fail "the text manual has a line without CR LF"
# The guide: UTF-8 with a byte-order mark, CR LF, Romanian first, then English.
readme=$scratch/unzip/$top/README.txt
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt does not begin with the UTF-8 byte-order mark"
! grep -qv $'\r$' "$readme" || fail "README.txt has a line without CR LF"
[ "$(tail -c +4 "$readme" | head -1)" = $'# examdraw: ghidul profesorului\r' ] || fail "README.txt does not begin with the Romanian guide"
grep -q $'^# examdraw: the teacher\'s guide\r$' "$readme" || fail "README.txt lacks the English guide"
# Notepad shows no pictures: their lines (and the empty line after each) are left out.
tr -d '\r' <"$readme" | tail -c +4 | cmp -s - <({ cat docs/ghid-profesor.md; printf '\n\n%s\n\n\n' "$(printf -- '-%.0s' $(seq 78))"; cat docs/teacher-guide.md; } \
  | sed '/^!\[.*\](.*)$/{N;d;}') \
  || fail "README.txt is not the Romanian guide followed by the English one, without the picture lines"
check_guide_page "$scratch/unzip/$top/Ghid-profesor.html"
# The launcher, as the tests check it in the source tree.
cmake -DLAUNCHER="$scratch/unzip/$top/examdraw-start.cmd" -P tests/packaging/launcher_text_test.cmake \
  || fail "examdraw-start.cmd in the .zip fails its text check"
# The licence.
licence=$scratch/unzip/$top/LICENSE.txt
! grep -qv $'\r$' "$licence" || fail "LICENSE.txt has a line without CR LF"
tr -d '\r' <"$licence" | cmp -s - <(cat LICENSE; printf '\n\n%s\n\n\n' "$(printf -- '-%.0s' $(seq 78))"; cat packaging/windows/third-party-notices.txt) \
  || fail "LICENSE.txt is not LICENSE followed by packaging/windows/third-party-notices.txt"
for part in libbacktrace 'mingw-w64 run-time' winpthreads 'Lucent Technologies' 'Runtime Library Exception'; do
  grep -q "$part" "$licence" || fail "LICENSE.txt does not name $part"
done
# The 32-bit program itself is not run here: 21-win32-vm.sh, before this step,
# ran the end-to-end tests on build-win32/examdraw.exe under 32-bit wine in a
# VM and recorded the SHA-256 of the file it tested. The .zip must hold that
# very file (the comparison: .ci/lib/tested-exe.sh).
tested_record=build-win32/vm-tested.sha256
. .ci/lib/tested-exe.sh
tested_exe_is "$tested_record" "$exe" \
  || fail "examdraw.exe in the .zip is not the one 21-win32-vm.sh tested (run .ci/steps/21-win32-vm.sh first)"
echo "examdraw.exe in the .zip ($(cut -d ' ' -f 1 "$tested_record")) is the executable 21-win32-vm.sh tested in the VM"
cp "$zip" "$out/"
write_checksums
echo "$(basename "$zip"): holds examdraw.exe (PE32 console, i386), examdraw-start.cmd, README.txt and Ghid-profesor.html (the guide), examdraw.txt and LICENSE.txt"
