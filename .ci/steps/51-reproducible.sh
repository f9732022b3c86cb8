#!/usr/bin/env bash
# Reproducible builds: the shipped programs and packages, built a second time
# from a copy of the sources in another folder, later, must equal byte for
# byte those of the usual build folders (build-package, build-win32,
# build-win64, build-wasm, as 50-package.sh, 20-windows.sh and 24-wasm.sh left
# them, brought up to date here): the Linux examdraw, both examdraw.exe, the
# .deb and the .zip, the page, the node program and the site's .zip.
# The first packages take their time from the last commit through git; the
# copy has no history, so it is given the same SOURCE_DATE_EPOCH.
# Without the mingw-w64 compilers only the Linux program and the .deb are
# compared, with a note; with CI=true that is a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
export LC_ALL=C
jobs=$(nproc)

fail() {
  echo "51-reproducible: FAILED: $*" >&2
  exit 1
}

started=$(date +%s)
epoch=$(git log -1 --format=%ct 2>/dev/null) || fail "no git history: the time of the packages is unknown"
windows=yes
if ! command -v i686-w64-mingw32-g++ >/dev/null || ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
  [ "${CI:-}" != true ] || fail "the mingw-w64 compilers are missing (CI=true: nothing may be skipped)"
  echo "NOTE: the mingw-w64 compilers are missing (apt-get install g++-mingw-w64-i686 g++-mingw-w64-x86-64): the Windows executables and the .zip are not compared"
  windows=no
fi

web=yes
if ! command -v emcc >/dev/null || ! command -v node >/dev/null || ! command -v rsvg-convert >/dev/null; then
  [ "${CI:-}" != true ] || fail "emscripten, node or rsvg-convert is missing (CI=true: nothing may be skipped)"
  echo "NOTE: emscripten, node or rsvg-convert is missing (apt-get install emscripten nodejs librsvg2-bin): the page and the site are not compared"
  web=no
fi

scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

# Builds the programs in <source>'s folders <native>, <win32>, <win64> and
# makes the packages into <packages>.
# The page, made first in <wasm> (the `wasm` preset), goes into both packages,
# the site beside it into the .deb.
build_all() {
  local source=$1 native=$2 win32=$3 win64=$4 packages=$5 wasm=$6 page= site=
  if [ "$web" = yes ]; then
    cmake -S "$source" --preset wasm -B "$wasm" >/dev/null
    cmake --build "$wasm" -j"$jobs" >/dev/null
    page=$wasm/examdraw.html
    site=$wasm/site
  fi
  cmake -S "$source" -B "$native" -DCMAKE_BUILD_TYPE=Release \
    -DEXAMDRAW_BUILD_TESTS=OFF -DEXAMDRAW_BUILD_BENCHMARKS=OFF -DEXAMDRAW_PAGE="$page" \
    -DEXAMDRAW_SITE="$site" >/dev/null
  cmake --build "$native" -j"$jobs" >/dev/null
  cpack --config "$native/CPackConfig.cmake" -B "$packages" >/dev/null
  if [ "$windows" = yes ]; then
    local toolchain build
    for toolchain in "mingw-i686:$win32" "mingw-x86_64:$win64"; do
      build=${toolchain#*:}
      cmake --no-warn-unused-cli -S "$source" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/${toolchain%%:*}.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DEXAMDRAW_BUILD_TESTS=OFF -DEXAMDRAW_BUILD_BENCHMARKS=OFF \
        -DEXAMDRAW_PAGE="$page" >/dev/null
      cmake --build "$build" -j"$jobs" --target examdraw >/dev/null
    done
    cpack --config "$win32/CPackConfig.cmake" -B "$packages" >/dev/null
  fi
  rm -rf -- "$packages/_CPack_Packages"
}

# --- The first build: the usual folders.
build_all "$root" "$root/build-package" "$root/build-win32" "$root/build-win64" "$scratch/first" "$root/build-wasm"
echo "51-reproducible: first build ready after $(($(date +%s) - started)) s"

# --- The second: a copy of the sources (what git tracks or would track) in
# another folder, one second later at least.
copy=$scratch/elsewhere/examdraw-copy
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$copy"
sleep 1
SOURCE_DATE_EPOCH=$epoch build_all "$copy" "$copy/b-native" "$copy/b-win32" "$copy/b-win64" "$scratch/second" "$copy/b-wasm"
echo "51-reproducible: second build ready after $(($(date +%s) - started)) s"

# --- The comparison.
compare() {
  local first=$1 second=$2 name=$3
  [ -f "$first" ] || fail "$name: the first build made no $first"
  [ -f "$second" ] || fail "$name: the second build made no $second"
  if ! cmp -s "$first" "$second"; then
    echo "51-reproducible: $name differs between the two builds; first differing bytes:" >&2
    cmp -l "$first" "$second" | head -n 20 >&2 || true
    fail "$name is not reproducible"
  fi
  echo "$name: identical ($(sha256sum <"$first" | cut -c1-16))"
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
deb=examdraw_${version}_$(dpkg --print-architecture).deb
compare build-package/examdraw "$copy/b-native/examdraw" "examdraw (Linux)"
compare "$scratch/first/$deb" "$scratch/second/$deb" "$deb"
if [ "$windows" = yes ]; then
  compare build-win32/examdraw.exe "$copy/b-win32/examdraw.exe" "examdraw.exe (32-bit)"
  compare build-win64/examdraw.exe "$copy/b-win64/examdraw.exe" "examdraw.exe (64-bit)"
  zip=examdraw-$version-win32.zip
  compare "$scratch/first/$zip" "$scratch/second/$zip" "$zip"
fi
# The arm64 program and package (.ci/lib/arm64-deb.sh), from both source folders.
if command -v aarch64-linux-gnu-g++ >/dev/null; then
  bash .ci/lib/arm64-deb.sh "$scratch/first-arm64" >/dev/null
  SOURCE_DATE_EPOCH=$epoch EXAMDRAW_ARM64_PACKAGE_BUILD="$copy/b-arm64" \
    bash "$copy/.ci/lib/arm64-deb.sh" "$scratch/second-arm64" >/dev/null
  compare build-package-arm64/examdraw "$copy/b-arm64/examdraw" "examdraw (Linux arm64)"
  compare "$scratch/first-arm64/examdraw_${version}_arm64.deb" \
    "$scratch/second-arm64/examdraw_${version}_arm64.deb" "examdraw_${version}_arm64.deb"
else
  [ "${CI:-}" != true ] || fail "the aarch64 cross compiler is missing (CI=true: nothing may be skipped)"
  echo "NOTE: the aarch64 cross compiler is missing (apt-get install g++-aarch64-linux-gnu): the arm64 program and .deb are not compared"
fi
if [ "$web" = yes ]; then
  compare build-wasm/examdraw.html "$copy/b-wasm/examdraw.html" "examdraw.html (the page)"
  compare build-wasm/examdraw.js "$copy/b-wasm/examdraw.js" "examdraw.js (node)"
  web_zip=examdraw-$version-web.zip
  compare "build-wasm/$web_zip" "$copy/b-wasm/$web_zip" "$web_zip (the site)"
fi
echo "51-reproducible: done after $(($(date +%s) - started)) s"
