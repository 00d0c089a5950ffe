#!/bin/sh
# Flood fill of a 6000 x 4000 area, a full-image gradient, mosaic, hue/saturation and
# brightness/contrast on 24-bit images with bench_imagelib_c beside ImageMagick's nearest
# operators, on the same files in the same run.
#   bench/imagelib_c_compare.sh [BUILD_DIR] [RUNS]
# ImageMagick's time is that of the operation alone: the best run of "convert FILE OP null:" less
# the best run of "convert FILE null:". Ratios above 1 mean this library is faster.
set -eu
build=${1:-build}
runs=${2:-3}
bench=$build/bench/bench_imagelib_c
convert=/usr/bin/convert
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target bench_imagelib_c)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" make "$tmp/c.ppm" 6000 4000
"$convert" -size 6000x4000 xc:gray50 -depth 8 "$tmp/flat.ppm"
limits="-limit memory 8GiB -limit map 8GiB -limit area 2GP -limit width 64KP -limit height 64KP"
. "$(dirname "$0")/lib/timing.sh"
best_im() {
  file=$1
  shift
  # shellcheck disable=SC2086
  best_of "$runs" "$convert" $limits "$file" "$@" null:
}
printf '%-10s %-46s %9s %9s %7s\n' operation "ImageMagick operator" "ours ms" "IM ms" ratio
row() {
  file=$1 op=$2
  shift 2
  ours=$("$bench" run "$file" "$op" "$runs" | sed 's/.*ms=\([0-9.]*\).*/\1/')
  base=$(best_im "$file")
  im=$(( $(best_im "$file" "$@") - base ))
  awk -v o="$op" -v m="$*" -v a="$ours" -v b="$im" 'BEGIN { printf "%-10s %-46s %9.1f %9d %7.1f\n", o, m, a, b, b / a }'
}
row "$tmp/flat.ppm" floodfill -fill red -floodfill +0+0 gray50
row "$tmp/c.ppm" gradient -sparse-color Barycentric "0,0 black 5999,0 white"
row "$tmp/c.ppm" mosaic -scale 12.5% -scale 800%
row "$tmp/c.ppm" huesat -modulate 100,120,116.7
row "$tmp/c.ppm" brightcon -brightness-contrast 20x30
