#!/usr/bin/env bash
# Times the GIF module against netpbm and ImageMagick on the same 6000 x 4000 8-bit files in one
# run and prints the ratios (peer time / module time; above 1 means the module is faster).
# Usage: bench/gif_compare.sh [build folder, default build]. Best of 3 runs for each peer command;
# the peers' times are whole commands (start-up included), the module's its load or save call.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.sh
source bench/lib/peer_table.sh
runs=3
label_width=30
magick=/usr/bin/convert
module_bench gif "${1:-build}"

header "6000 x 4000, 8 bits"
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
