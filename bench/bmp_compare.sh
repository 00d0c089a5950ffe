#!/usr/bin/env bash
# Times the bitmap module against ImageMagick and netpbm on the same 6000 x 4000 files in one run
# and prints the ratios (peer time / module time; above 1 means the module is faster).
# Usage: bench/bmp_compare.sh [build folder, default build]. Best of 5 runs for each peer command;
# the peers' times are whole commands (start-up included), the module's its load or save call.
# ImageMagick's save time is its conversion from its own memory-mapped cache file (MPC) less
# the same command writing nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.sh
source bench/lib/peer_table.sh
runs=5
label_width=34
magick=/usr/bin/convert
module_bench bmp "${1:-build}"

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

header "6000 x 4000"
row "load 24-bit uncompressed" "$(ours load24)" "$im_load24" "$nb_load24"
row "save 24-bit uncompressed" "$(ours save24)" "$im_save24" "$nb_save24"
row "load 8-bit RLE8" "$(ours loadrle8)" "$im_loadrle8" "$nb_loadrle8"
row "save 8-bit uncompressed" "$(ours save8)" "$im_save8" "$nb_save8"
echo "netpbm: bmptopnm to /dev/null for loads, ppmtobmp from a PPM for saves."
