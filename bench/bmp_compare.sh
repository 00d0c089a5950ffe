#!/usr/bin/env bash
# Times the bitmap module against ImageMagick and netpbm on the same 6000 x 4000 files in one run
# and prints the ratios (peer time / module time; above 1 means the module is faster).
# Usage: bench/bmp_compare.sh [build folder, default build]. Best of 5 runs for each peer command;
# the peers' times are whole commands (start-up included), the module's its load or save call.
# ImageMagick's save time is its conversion from its own memory-mapped cache file (MPC) less
# the same command writing nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/bench_bmp"
[ -x "$bench" ] || { echo "no $bench: build the bench_bmp target first" >&2; exit 1; }
magick=/usr/bin/convert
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

# The peers' inputs for saving: the same pictures as PPM files.
bmptopnm "$work/big24.bmp" > "$work/big24.ppm" 2>/dev/null
bmptopnm "$work/big8rle.bmp" > "$work/big8.ppm" 2>/dev/null
"$magick" "$work/big24.bmp" "$work/big24.mpc"
"$magick" "$work/big8rle.bmp" "$work/big8.mpc"

im_load24=$(best "$magick '$work/big24.bmp' null:")
im_loadrle8=$(best "$magick '$work/big8rle.bmp' null:")
im_mpc24=$(best "$magick '$work/big24.mpc' null:")
im_conv24=$(best "$magick '$work/big24.mpc' -compress none 'bmp3:$work/im24.bmp'")
im_mpc8=$(best "$magick '$work/big8.mpc' null:")
im_conv8=$(best "$magick '$work/big8.mpc' -compress none 'bmp3:$work/im8.bmp'")
nb_load24=$(best "bmptopnm '$work/big24.bmp'")
nb_save24=$(best "ppmtobmp -windows -bpp 24 '$work/big24.ppm' > '$work/nb24.bmp'")
nb_loadrle8=$(best "bmptopnm '$work/big8rle.bmp'")
nb_save8=$(best "ppmtobmp -windows -bpp 8 '$work/big8.ppm' > '$work/nb8.bmp'")
im_save24=$(( im_conv24 > im_mpc24 ? im_conv24 - im_mpc24 : 1 ))
im_save8=$(( im_conv8 > im_mpc8 ? im_conv8 - im_mpc8 : 1 ))

printf '%-34s %10s %12s %8s %10s %8s\n' "6000 x 4000" "module ms" "ImageMagick" "ratio" "netpbm" "ratio"
row() {
  awk -v n="$1" -v o="$2" -v m="$3" -v p="$4" \
    'BEGIN { printf "%-34s %10.1f %12d %7.1fx %10d %7.1fx\n", n, o, m, m / o, p, p / o }'
}
row "load 24-bit uncompressed" "$(ours load24)" "$im_load24" "$nb_load24"
row "save 24-bit uncompressed" "$(ours save24)" "$im_save24" "$nb_save24"
row "load 8-bit RLE8" "$(ours loadrle8)" "$im_loadrle8" "$nb_loadrle8"
row "save 8-bit uncompressed" "$(ours save8)" "$im_save8" "$nb_save8"
echo "netpbm: bmptopnm to /dev/null for loads, ppmtobmp from a PPM for saves."
