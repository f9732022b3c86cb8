#!/usr/bin/env bash
# The rows of the benchmark table for the page and the node program, as
# Markdown on standard output: the two files' sizes (and the page's wasm and
# line table), the page's load and its click-to-result times from its
# browser test (headless chromium), and the
# node program against the native one for N = 10^6 (time and peak resident
# memory, /usr/bin/time). One run of each: on a shared machine they are
# upper bounds, and the load average is printed with them.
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
page_figures=$(EXAMDRAW_PAGE_ENGINES=chromium node tests/web/page_test.js "$page" "$scratch/page" | tail -n 1)
figure() {
  node -e 'const f = JSON.parse(process.argv[1]); console.log(Math.round(f[process.argv[2]]));' \
    "$page_figures" "$1"
}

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
echo "| node \`examdraw.js\` against native, N = 10^6 | node $node_seconds s, native $native_seconds s ($ratio x) | within 3 x |"
echo "| peak resident memory, N = 10^6 | node $((node_kib / 1024)) MiB, native $((native_kib / 1024)) MiB | |"
