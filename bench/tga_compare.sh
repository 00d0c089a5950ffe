#!/usr/bin/env bash
# Times the Targa module against netpbm and ImageMagick on the same 6000 x 4000 24-bit files
# (uncompressed and run-length) in one run and prints the ratios (peer time / module time; above
# 1 means the module is faster).
# Usage: bench/tga_compare.sh [build folder, default build]. Best of 3 runs for each peer command;
# the peers' times are whole commands (start-up included), the module's its load or save call.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.sh
source bench/lib/peer_table.sh
runs=3
magick=/usr/bin/convert
module_bench tga "${1:-build}"

ppm="$work/big24.ppm"
header "6000 x 4000, 24 bits"
for name in raw rle; do
  tga="$work/big24$name.tga"
  flags=$([ $name = rle ] && echo "-rgb" || echo "-rgb -norle")
  compress=$([ $name = rle ] && echo "-compress RLE" || echo "-compress None")
  nb_load=$(best "tgatoppm '$tga' > /dev/null")
  nb_save=$(best "ppmtotga $flags '$ppm' > '$work/nb.tga'")
  im_load=$(best "$magick '$tga' null:")
  im_both=$(best "$magick '$tga' $compress '$work/im.tga'")
  row "load $name ($(( $(stat -c %s "$tga") / 1024 )) KB)" "$(ours "load-$name")" "$im_load" "$nb_load"
  row "save $name" "$(ours "save-$name")" "$(( im_both > im_load ? im_both - im_load : 1 ))" "$nb_save"
  row "load + save $name" "$(sum "$(ours "load-$name")" "$(ours "save-$name")")" "$im_both" "-"
done
echo "netpbm: tgatoppm to /dev/null for loads, ppmtotga from a PPM of the picture for saves;"
echo "ImageMagick: convert to null: for loads, Targa to Targa for load + save, their difference for saves."
