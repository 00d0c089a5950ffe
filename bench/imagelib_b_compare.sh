#!/bin/sh
# Grey, median 3 x 3, a 3 x 3 convolution, Floyd-Steinberg to 256 colours and ordered dither to
# black and white with bench_imagelib_b beside the closest ImageMagick operators, on the same
# 6000 x 4000 files in the same run.
#   bench/imagelib_b_compare.sh [BUILD_DIR] [RUNS]
# ImageMagick's time is that of the operation alone: the best run of "convert FILE OP null:" less
# the best run of "convert FILE null:" (reading the file), with its default threads and with one
# thread. Ratios above 1 mean this library is faster. Memory is each process's peak resident
# size; ours includes the loaded source (and, for the in-place filters, the copy they work on).
set -eu
build=${1:-build}
runs=${2:-3}
bench=$build/bench/bench_imagelib_b
convert=/usr/bin/convert
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target bench_imagelib_b)" >&2; exit 1; }
[ -x "$convert" ] || convert=$(command -v convert) || { echo "ImageMagick's convert is needed" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" make "$tmp/c.ppm" 6000 4000
"$bench" make "$tmp/g.pgm" 6000 4000
limits="-limit memory 8GiB -limit map 8GiB -limit area 2GP -limit width 64KP -limit height 64KP"

. "$(dirname "$0")/lib/timing.sh"

# best_im FILE THREADS OP...: best wall time in ms; the peak KB of the last run goes to $tmp/kb
best_im() {
  file=$1 threads=$2
  shift 2
  # shellcheck disable=SC2086
  best_of "$runs" env MAGICK_THREAD_LIMIT="$threads" /usr/bin/time -f %M -o "$tmp/kb" "$convert" $limits "$file" "$@" null:
}

printf '%-6s %-11s %-42s %9s %9s %9s %7s %7s %9s %9s\n' depth operation "ImageMagick operator" "ours ms" \
  "IM ms" "IM1 ms" ratio ratio1 "ours MB" "IM MB"
row() {
  depth=$1 file=$2 op=$3
  shift 3
  out=$("$bench" run "$file" "$op" "$runs")
  ours=$(echo "$out" | sed 's/.*ms=\([0-9.]*\).*/\1/')
  ours_kb=$(echo "$out" | sed 's/.*rss_kb=\([0-9]*\).*/\1/')
  im=$(( $(best_im "$file" 0 "$@") - base ))
  im_kb=$(cat "$tmp/kb")
  im1=$(( $(best_im "$file" 1 "$@") - base1 ))
  awk -v d="$depth" -v o="$op" -v m="$*" -v a="$ours" -v b="$im" -v c="$im1" -v ka="$ours_kb" -v kb="$im_kb" 'BEGIN {
    printf "%-6s %-11s %-42s %9.1f %9d %9d %7.1f %7.1f %9.0f %9.0f\n", d, o, m, a, b, c, b / a, c / a, ka / 1024, kb / 1024 }'
}
for d in 24 8; do
  if [ $d = 24 ]; then f=$tmp/c.ppm; else f=$tmp/g.pgm; fi
  base=$(best_im "$f" 0)
  base1=$(best_im "$f" 1)
  row $d "$f" gray -colorspace Gray
  row $d "$f" median3 -median 3
  row $d "$f" convolve3 -convolve 0,-1,0,-1,5,-1,0,-1,0
  row $d "$f" fs256 -dither FloydSteinberg -colors 256
  row $d "$f" ordered-bw -colorspace Gray -ordered-dither o8x8
done
