#!/bin/sh
# Resize, rotation, invert, mirror and flip of bench_imagelib_a beside the closest ImageMagick
# operators on the same 6000 x 4000 files, in the same run.
#   bench/imagelib_a_compare.sh [BUILD_DIR] [RUNS]
# ImageMagick's time is that of the operation alone: the best run of "convert FILE OP null:" less
# the best run of "convert FILE null:" (reading the file). A private policy lifts the installed
# resource limits so that its pixel cache stays in memory (the Debian policy sends results above
# 256 MiB to disk), and it runs with its default threads and with one thread.
# Ratios above 1 mean this library is faster. Memory is each process's peak resident size.
set -eu
build=${1:-build}
runs=${2:-3}
bench=$build/bench/bench_imagelib_a
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target bench_imagelib_a)" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" make "$tmp/c.ppm" 6000 4000
"$bench" make "$tmp/g.pgm" 6000 4000
cat > "$tmp/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="2GP"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
POLICY
export MAGICK_CONFIGURE_PATH="$tmp"

. "$(dirname "$0")/lib/timing.sh"

# best_im FILE THREADS|default [OPERATOR...]: best wall time in ms; the peak KB of the last run
# goes to $tmp/kb. The operators are one unquoted string (no token holds a space).
best_im() {
  file=$1 threads=$2 ops=${3:-}
  # shellcheck disable=SC2086
  if [ "$threads" = default ]; then
    best_of "$runs" /usr/bin/time -f %M -o "$tmp/kb" convert "$file" $ops null:
  else
    best_of "$runs" env MAGICK_THREAD_LIMIT="$threads" /usr/bin/time -f %M -o "$tmp/kb" convert "$file" $ops null:
  fi
}

printf '%-6s %-13s %-50s %8s %8s %8s %7s %7s %8s %8s\n' depth operation "ImageMagick operator" "ours ms" \
  "IM ms" "IM1 ms" ratio ratio1 "ours MB" "IM MB"
# row DEPTH FILE OPERATION REPEATS OPERATOR: quick operators run REPEATS times in one convert, so
# that their time stands out of the time to read the file; the time shown is per operation.
row() {
  depth=$1 file=$2 op=$3 reps=$4 imop=$5
  ops=
  k=0
  while [ $k -lt "$reps" ]; do ops="$ops $imop"; k=$((k + 1)); done
  out=$("$bench" run "$file" "$op" "$runs")
  ours=$(echo "$out" | sed 's/.*ms=\([0-9.]*\).*/\1/')
  ours_kb=$(echo "$out" | sed 's/.*rss_kb=\([0-9]*\).*/\1/')
  base=$(best_im "$file" default)
  base1=$(best_im "$file" 1)
  im=$(( $(best_im "$file" default "$ops") - base ))
  im_kb=$(cat "$tmp/kb")
  im1=$(( $(best_im "$file" 1 "$ops") - base1 ))
  awk -v d="$depth" -v o="$op" -v m="$imop" -v n="$reps" -v a="$ours" -v b="$im" -v c="$im1" -v ka="$ours_kb" \
    -v kb="$im_kb" 'BEGIN {
    b /= n; c /= n
    printf "%-6s %-13s %-50s %8.1f %8.1f %8.1f %7.1f %7.1f %8.0f %8.0f\n", d, o, m, a, b, c, b / a, c / a, ka / 1024, kb / 1024 }'
}
for d in 24 8; do
  if [ $d = 24 ]; then f=$tmp/c.ppm; else f=$tmp/g.pgm; fi
  row $d "$f" half 1 "-sample 50%"
  row $d "$f" double 1 "-sample 200%"
  row $d "$f" smooth-half 1 "-interpolate bilinear -interpolative-resize 50%"
  row $d "$f" smooth-double 1 "-interpolate bilinear -interpolative-resize 200%"
  row $d "$f" rotate90 4 "-rotate -90"
  row $d "$f" rotate17 1 "-background black -rotate -17"
  row $d "$f" invert 10 "-negate"
  row $d "$f" mirror 10 "-flop"
  row $d "$f" flip 10 "-flip"
done
