#!/usr/bin/env bash
# Times the GIF module against netpbm and ImageMagick on the same 6000 x 4000 8-bit files in one
# run and prints the ratios (peer time / module time; above 1 means the module is faster).
# Usage: bench/gif_compare.sh [build folder, default build]. Best of 3 runs for each peer command;
# the peers' times are whole commands (start-up included), the module's its load or save call.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/bench_gif"
[ -x "$bench" ] || { echo "no $bench: build the bench_gif target first" >&2; exit 1; }
magick=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" "$work" > "$work/ours.txt"
ours() { awk -v k="$1" '$1 == k { print $2 }' "$work/ours.txt"; }

# Best wall time in milliseconds of a shell command, over 3 runs.
best() {
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s%N)
    bash -c "$1" >/dev/null 2>&1
    t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

printf '%-30s %10s %12s %8s %10s %8s\n' "6000 x 4000, 8 bits" "module ms" "ImageMagick" "ratio" "netpbm" "ratio"
row() {
  awk -v n="$1" -v o="$2" -v m="$3" -v p="$4" \
    'BEGIN { printf "%-30s %10.1f %12d %7.1fx %10d %7.1fx\n", n, o, m, m / o, p, p / o }'
}
for name in photo drawing; do
  gif="$work/$name.gif" ppm="$work/$name.ppm"
  nb_load=$(best "giftopnm '$gif' > /dev/null")
  im_load=$(best "$magick '$gif' null:")
  nb_save=$(best "ppmtogif '$ppm' > '$work/nb.gif'")
  im_conv=$(best "$magick '$ppm' '$work/im.gif'")
  im_read=$(best "$magick '$ppm' null:")
  # ImageMagick's save alone: the conversion less the load of the same PPM.
  im_save=$(( im_conv > im_read ? im_conv - im_read : 1 ))
  row "load $name ($(( $(stat -c %s "$gif") / 1024 )) KB)" "$(ours "load-$name")" "$im_load" "$nb_load"
  row "save $name" "$(ours "save-$name")" "$im_save" "$nb_save"
done
echo "netpbm: giftopnm to /dev/null for loads, ppmtogif from a PPM of the picture for saves."
