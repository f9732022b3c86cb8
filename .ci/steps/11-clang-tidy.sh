#!/usr/bin/env bash
# clang-tidy over src/ with the checked-in .clang-tidy, every warning an error.
# The portable code and the POSIX layer are read with the compile commands of
# a native clang configuration (build-tidy/native); the Windows layer with
# those of the 32-bit mingw-w64 configuration (build-tidy/win32), whose C++
# library headers clang is told where to find. Nothing is compiled: both
# configurations only write compile_commands.json.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-tidy
jobs=4
status=0

CXX=clang++ cmake -S . -B "$build/native" -DCMAKE_BUILD_TYPE=Release \
  -DEXAMDRAW_BUILD_TESTS=OFF -DEXAMDRAW_BUILD_BENCHMARKS=OFF >/dev/null
find src -name '*.cpp' -not -path 'src/platform/win32/*' -print0 | sort -z |
  xargs -0 -r -n 4 -P "$jobs" clang-tidy -p "$build/native" --quiet --warnings-as-errors='*' ||
  status=1

mingw_cxx=$(command -v i686-w64-mingw32-g++-posix || true)
cxx_include=$(ls -d /usr/lib/gcc/i686-w64-mingw32/*-posix/include/c++ 2>/dev/null | head -n 1 || true)
if [ -z "$mingw_cxx" ] || [ -z "$cxx_include" ]; then
  if [ "${CI:-}" = "true" ]; then
    echo "11-clang-tidy: the mingw-w64 i686 compiler is missing" >&2
    exit 1
  fi
  echo "11-clang-tidy: src/platform/win32 SKIPPED (no mingw-w64 i686 compiler)"
  exit "$status"
fi
cmake --preset win32 -B "$build/win32" >/dev/null
find src/platform/win32 -name '*.cpp' -print0 | sort -z |
  xargs -0 -r -n 4 -P "$jobs" clang-tidy -p "$build/win32" --quiet --warnings-as-errors='*' \
    --extra-arg=-isystem"$cxx_include" \
    --extra-arg=-isystem"$cxx_include/i686-w64-mingw32" \
    --extra-arg=-isystem"$cxx_include/backward" || status=1
[ "$status" = 0 ] && echo "11-clang-tidy: src/ clean"
exit "$status"
