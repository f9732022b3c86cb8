#!/usr/bin/env bash
# The rows of the benchmark table for the page and the node program, as
# Markdown on standard output: the two files' sizes (and the page's wasm and
# line table), the page's load, its worker's start and its click-to-result
# times from its browser test (headless chromium), the page's memory over
# eight runs of N = 10^6 in one page (the renderer's VmHWM, as the test reads
# it), and the node program and the page against the native program for
# N = 10^6 (time and peak resident memory, /usr/bin/time). One run of each:
# on a shared machine they are upper bounds, and the load average is printed
# with them. With EXAMDRAW_PAGE_LARGEST=1 the page's two runs of the largest
# table are added (minutes, and twice the file's memory).
#
#   bench/wasm_rows.sh <build-wasm folder> <native examdraw>
#
# Needs node, /usr/bin/time, chromium and tests/web/node_modules
# (cd tests/web && npm ci). Times are shown, never asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
wasm_build=$(realpath "$1")
native=$(realpath "$2")
page=$wasm_build/examdraw.html
node_program=$wasm_build/examdraw.js

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/page"
# The rows are chromium's; the page test in the other engines is the wasm
# step's.
page_figures=$(EXAMDRAW_PAGE_ENGINES=chromium EXAMDRAW_PAGE_MEMORY=1 EXAMDRAW_PAGE_LARGEST=0 node tests/web/page_test.js "$page" "$scratch/page" | tail -n 1)
# A figure of the page's test by its path in the timings ("a.b"), rounded.
figure() {
  node -e 'let f = JSON.parse(process.argv[1]); for (const k of process.argv[2].split(".")) f = f[k];
           console.log(Math.round(f));' "$page_figures" "$1"
}
mib() { echo $(( $1 / 1024 )); }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# One run of N = 10^6 in a folder of its own: "seconds peak-KiB".
timed_run() {
  local folder
  folder=$(mktemp -d "$scratch/run.XXXXXX")
  (cd "$folder" && printf 'B\n1000000\n' |
    /usr/bin/time -f '%e %M' -o "$folder/time" "$@" >/dev/null)
  cat "$folder/time"
}
read -r native_seconds native_kib < <(timed_run "$native")
read -r node_seconds node_kib < <(timed_run node "$node_program")
ratio=$(awk -v a="$node_seconds" -v b="$native_seconds" 'BEGIN { printf "%.1f", a / b }')
page_ms=$(figure click_to_result_1000000_ms)
page_ratio=$(awk -v a="$page_ms" -v b="$native_seconds" 'BEGIN { printf "%.1f", a / 1000 / b }')
first_peak=$(figure memory_1000000_x8.first_peak_kib)
last_peak=$(figure memory_1000000_x8.last_peak_kib)

bytes() { stat -c %s "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
echo "Measured $(date -u +%Y-%m-%d) by bench/wasm_rows.sh (load average $(cut -d' ' -f1-3 /proc/loadavg))."
echo
echo "| what | measured | target |"
echo "|---|---:|---:|"
echo "| page size (\`examdraw.html\`, one file) | $(bytes "$page") bytes | <= 300 KB |"
echo "| of which the wasm (\`examdraw_page_stripped.wasm\`, as base64) and the line table | $(bytes "$wasm_build/examdraw_page_stripped.wasm") bytes, $(bytes "$wasm_build/examdraw_page_lines.json") bytes | |"
echo "| node program (\`examdraw.js\`, wasm and line table inside) | $(bytes "$node_program") bytes | |"
echo "| page load to ready (wasm compiled) | $(figure load_ms) ms | |"
echo "| click to result, N = 30 | $(figure click_to_result_30_ms) ms | <= 0.3 s |"
echo "| click to result, N = 10^5 | $(figure click_to_result_100000_ms) ms | <= 0.6 s |"
echo "| a run's worker: asked to run to running (started ahead) | $(figure worker_start_ms) ms | <= 100 ms |"
echo "| page against native, N = 10^6 (click to result; wall time) | page $page_ms ms, native $native_seconds s (${page_ratio} x) | <= 1 x |"
echo "| page's process, N = 10^6 eight times in one page: peak after the first, after the eighth (VmHWM) | $(mib "$first_peak") MiB, $(mib "$last_peak") MiB ($(ratio_of "$last_peak" "$first_peak") x) | <= 1.3 x |"
echo "| node \`examdraw.js\` against native, N = 10^6 | node $node_seconds s, native $native_seconds s ($ratio x) | within 3 x |"
echo "| peak resident memory, N = 10^6 | node $((node_kib / 1024)) MiB, native $((native_kib / 1024)) MiB | |"
if [ "${EXAMDRAW_PAGE_LARGEST:-}" = 1 ]; then
  largest_figures=$(EXAMDRAW_PAGE_MEMORY=0 EXAMDRAW_PAGE_LARGEST=1 node tests/web/page_test.js "$page" "$scratch/page" | tail -n 1)
  page_figures=$largest_figures
  file_kib=$(( $(figure memory_largest_x2.file_bytes) / 1024 ))
  echo "| page's process, N = 12,485,370 twice in one page: peak after the first, after the second (VmHWM) | $(mib "$(figure memory_largest_x2.first_peak_kib)") MiB, $(mib "$(figure memory_largest_x2.last_peak_kib)") MiB ($(ratio_of "$(figure memory_largest_x2.last_peak_kib)" "$file_kib") x the file) | about 2 x the file |"
fi
