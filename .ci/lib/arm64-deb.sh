#!/usr/bin/env bash
# The Debian package for 64-bit ARM (Raspberry Pi OS 64-bit, Debian and
# Ubuntu arm64): the program cross-built with cmake/toolchains/aarch64-linux-gnu.cmake
# (no tests) in build-package-arm64, packed by cpack, checked, and copied
# into the folder given. Called by 50-package.sh's linux.sh (checksums.sh
# writes SHA256SUMS over it) and 23-arm64.sh (which installs it on an arm64 Debian 11).
# Its architecture comes from the toolchain, not from the machine that builds
# it; it is the amd64 package's twin otherwise, checked there in full.
#   EXAMDRAW_ARM64_PACKAGE_BUILD  cross build dir (default build-package-arm64)
set -euo pipefail
cd "$(dirname "$0")/../.."
export LC_ALL=C
out=${1:?usage: .ci/lib/arm64-deb.sh <folder for the .deb>}
build=${EXAMDRAW_ARM64_PACKAGE_BUILD:-build-package-arm64}

fail() {
  echo "arm64-deb: FAILED: $*" >&2
  exit 1
}
if ! command -v aarch64-linux-gnu-g++ >/dev/null; then
  [ "${CI:-}" != true ] || fail "the aarch64 cross compiler is missing (apt-get install g++-aarch64-linux-gnu)"
  echo "NOTE: the aarch64 cross compiler is missing (apt-get install g++-aarch64-linux-gnu): no arm64 package"
  exit 0
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DEXAMDRAW_BUILD_TESTS=OFF -DEXAMDRAW_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j4 >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$scratch" >/dev/null
deb=$scratch/examdraw_${version}_arm64.deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$scratch")"
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "architecture $(dpkg-deb -f "$deb" Architecture)"
[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "the package depends on $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -x "$deb" "$scratch/root"
kind=$(file -b "$scratch/root/usr/bin/examdraw")
grep -q 'ARM aarch64' <<<"$kind" || fail "the packaged program is $kind"
grep -qE 'static-pie linked|statically linked' <<<"$kind" || fail "the packaged program is not static: $kind"
readelf -lW "$scratch/root/usr/bin/examdraw" | grep -q GNU_RELRO || fail "the program has no RELRO segment"
mkdir -p "$out"
cp "$deb" "$out/"
echo "$(basename "$deb"): arm64, static-pie, no dependency"
