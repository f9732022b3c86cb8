#!/usr/bin/env bash
# Builds the benchmarks and runs each one briefly, then bench/compare in its
# quick mode. This shows that they build and run and that the table comes
# out; no time is asserted (a CI machine is neither idle nor ours), but a
# missed peak-memory target fails the step (bench/compare ends with status 1).
# The speed figures worth quoting come from bench/compare on an idle machine.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$PWD/build-ci-bench

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DEXAMDRAW_BUILD_TESTS=OFF \
  -DEXAMDRAW_BUILD_BENCHMARKS=ON
cmake --build "$build" -j4 --target examdraw examdraw_floor examdraw_benchmarks
"$build/bench/examdraw_benchmarks" --benchmark_min_time=0.01
bench/compare --quick --build-dir "$build" --sizes 30,10000,100000

# The page's and the node program's rows (docs/benchmarks-latest.md), from
# what the wasm step (24-wasm.sh) built and installed for the page's test.
if [ -s build-wasm/examdraw.js ] && [ -s build-wasm/examdraw.html ] && [ -d tests/web/node_modules ]; then
  bench/wasm_rows.sh build-wasm "$build/examdraw"
elif [ "${CI:-}" = true ]; then
  echo "40-bench: build-wasm/ or tests/web/node_modules missing: .ci/steps/24-wasm.sh makes them" >&2
  exit 1
else
  echo "40-bench: the page's and the node program's rows skipped: build-wasm/ not built (bash .ci/steps/24-wasm.sh)"
fi
