#!/usr/bin/env bash
# The 32-bit Windows .zip: the executable (the very one 21-win32-vm.sh tested),
# its launcher, the guide as README.txt and as one web page, the manual and
# the licence, all texts with CR LF line ends. Left in out/packages/. A piece
# of .ci/steps/50-package.sh.
set -euo pipefail
cd "$(dirname "$0")/../../.."
source .ci/lib/package.sh
source .ci/lib/guide-page.sh
configure_native
mkdir -p "$out"
# A .zip of this version left from an earlier run must not be shipped, nor
# the sums of the packages it replaces.
rm -f "$out"/examdraw-"$version"-*.zip "$out/SHA256SUMS"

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
echo "$(basename "$zip"): holds examdraw.exe (PE32 console, i386), examdraw-start.cmd, README.txt and Ghid-profesor.html (the guide), examdraw.txt and LICENSE.txt"
