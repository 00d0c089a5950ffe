#!/usr/bin/env bash
# Times the JPEG module against libjpeg's own tools on the same 6000 x 4000 picture in one run and
# prints the ratios (module time / tool time; at most 1.10 is the goal, below 1 means the module
# is faster). Usage: bench/jpeg_compare.sh [build folder, default build].
# Best of 5 runs each; the tools' times are whole commands (start-up and reading or writing their
# PPM included), the module's its load or save call. The module's file must be the very file
# cjpeg writes from the same pixels. The "net" row takes from the load what making its new image
# costs (first touch of the record's pages), which djpeg, streaming rows out, does not pay.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/bench_jpeg"
[ -x "$bench" ] || { echo "no $bench: build the bench_jpeg target first" >&2; exit 1; }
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

cjpeg -quality 75 "$work/photo.ppm" > "$work/tool.jpg"
cmp -s "$work/q75.jpg" "$work/tool.jpg" || { echo "the module's file differs from cjpeg's" >&2; exit 1; }
printf "%-12s %9s %9s %7s  %s\n" "work" "module ms" "tool ms" "ratio" "tool"
row "save q75" "$(ours save_q75)" "$(best "cjpeg -quality 75 '$work/photo.ppm' > '$work/tool.jpg'")" "cjpeg -quality 75"
djpeg=$(best "djpeg -pnm '$work/q75.jpg' > /dev/null")
row "load q75" "$(ours load_q75)" "$djpeg" "djpeg -pnm"
row "  net" "$(net load_q75 touch_q75)" "$djpeg" "djpeg -pnm (load less the new image's first touch)"
row "load q75" "$(ours load_q75)" "$(best "djpeg -pnm -outfile '$work/tool.ppm' '$work/q75.jpg'")" \
  "djpeg -pnm -outfile (the picture kept, in a file)"
