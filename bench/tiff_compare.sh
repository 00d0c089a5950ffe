#!/usr/bin/env bash
# Times the TIFF module against libtiff's own tools on the same 6000 x 4000 files in one run and
# prints the ratios (module time / tool time; at most 1.10 is the goal, below 1 means the module
# is faster). Usage: bench/tiff_compare.sh [build folder, default build].
# Best of 5 runs each; the tools' times are whole commands (start-up and their own input or output
# included), the module's its load or save call. Loads are set beside tifftopnm (decode, PNM to
# /dev/null) and tiffcp -c none (decode, uncompressed TIFF out); saves beside tiffcp -c lzw|g4
# from an uncompressed TIFF of the same picture. "net" rows take from a load what making its new
# image costs (first touch of the record's pages), which a tool streaming rows out does not pay.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/bench_tiff"
[ -x "$bench" ] || { echo "no $bench: build the bench_tiff target first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" "$work" > "$work/ours.txt"
ours() { awk -v k="$1" '$1 == k { print $2 }' "$work/ours.txt"; }

# Best wall time in milliseconds of a shell command, over 5 runs.
best() {
  local best=""
  for _ in 1 2 3 4 5; do
    local t0 t1
    t0=$(date +%s%N)
    bash -c "$1" >/dev/null 2>&1
    t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

row() {  # name, module ms, tool ms, tool
  awk -v n="$1" -v o="$2" -v t="$3" -v tool="$4" 'BEGIN { printf "%-12s %9.1f %9.1f %7.2f  %s\n", n, o, t, o / t, tool }'
}
# A load's time less what making its new image costs (the record's pages touched the first time),
# which a tool streaming its rows out does not pay.
net() { awk -v a="$(ours "$1")" -v b="$(ours "$2")" 'BEGIN { d = a - b; printf "%.1f", (d > 0 ? d : 0.1) }'; }

printf "%-12s %9s %9s %7s  %s\n" "work" "module ms" "tool ms" "ratio" "tool"
for kind in lzw24 g4; do
  coding=${kind%24}
  topnm=$(best "tifftopnm '$work/$kind.tif' > /dev/null")
  cp=$(best "tiffcp -c none '$work/$kind.tif' '$work/tool.tif'")
  row "load $kind" "$(ours load_$kind)" "$topnm" "tifftopnm"
  row "load $kind" "$(ours load_$kind)" "$cp" "tiffcp -c none"
  row "  net" "$(net load_$kind touch_$kind)" "$cp" "tiffcp -c none (load less the new image's first touch)"
  row "save $kind" "$(ours save_$kind)" "$(best "tiffcp -c $coding '$work/$kind-none.tif' '$work/tool.tif'")" \
    "tiffcp -c $coding"
done
