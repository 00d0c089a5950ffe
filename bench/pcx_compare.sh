#!/usr/bin/env bash
# Times the PCX module against netpbm and ImageMagick on the same 6000 x 4000 8-bit file in one
# run and prints the ratios (peer time / module time; above 1 means the module is faster).
# Usage: bench/pcx_compare.sh [build folder, default build]. Best of 3 runs for each peer command;
# the peers' times are whole commands (start-up included), the module's its load or save call.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.sh
source bench/lib/peer_table.sh
runs=3
magick=/usr/bin/convert
module_bench pcx "${1:-build}"

pcx="$work/big8.pcx" ppm="$work/big8.ppm"
nb_load=$(best "pcxtoppm '$pcx' > /dev/null")
nb_save=$(best "ppmtopcx -8bit '$ppm' > '$work/nb.pcx'")
im_load=$(best "$magick '$pcx' null:")
im_both=$(best "$magick '$pcx' '$work/im.pcx'")

header "6000 x 4000, 8 bits ($(( $(stat -c %s "$pcx") / 1024 )) KB)"
row "load" "$(ours load-8)" "$im_load" "$nb_load"
row "save" "$(ours save-8)" "$(( im_both > im_load ? im_both - im_load : 1 ))" "$nb_save"
row "load + save" "$(sum "$(ours load-8)" "$(ours save-8)")" "$im_both" "-"
echo "netpbm: pcxtoppm to /dev/null for the load, ppmtopcx -8bit from a PPM of the picture for the save;"
echo "ImageMagick: convert to null: for the load, PCX to PCX for load + save, their difference for the save."
