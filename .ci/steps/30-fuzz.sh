#!/usr/bin/env bash
# Fuzzes the free-form scanner for about a minute: clang's libFuzzer with
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, starting
# from the seed answers in fuzz/corpus. Any crash, leak, timeout or sanitizer
# report fails the step; the failing input is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DEXAMDRAW_BUILD_TESTS=OFF -DEXAMDRAW_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target free_form_fuzz -j4
target=$build/fuzz/free_form_fuzz
if [ ! -x "$target" ]; then
  echo "fuzz target missing: clang with libFuzzer (libclang-rt-14-dev) is required" >&2
  exit 1
fi

# New inputs go to a scratch directory; the checked-in seeds stay as they are.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$target" -max_total_time=60 -timeout=5 -error_exitcode=77 -timeout_exitcode=78 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$scratch" "$root/fuzz/corpus"
