#!/usr/bin/env bash
# Times the PBM/PGM/PPM module against netpbm and ImageMagick on the same 6000 x 4000 files in one
# run and prints the ratios (peer time / module time; above 1 means the module is faster).
# Usage: bench/pnm_compare.sh [build folder, default build]. Best of 3 runs for each peer command;
# the peers' times are whole commands (start-up included), the module's its load or save call.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.sh
source bench/lib/peer_table.sh
runs=3
label_width=30
magick=/usr/bin/convert
module_bench pnm "${1:-build}"

header "6000 x 4000"
for kind in ppm pgm; do
  file="$work/big.$kind"
  # netpbm has no reader that only reads: pamsumm reads every sample and adds them up.
  nb_load=$(best "pamsumm -sum -brief '$file'")
  im_load=$(best "$magick '$file' null:")
  nb_both=$(best "pamtopnm '$file' > '$work/nb.$kind'")
  im_both=$(best "$magick '$file' '$work/im.$kind'")
  ours_both=$(sum "$(ours "load-$kind")" "$(ours "save-$kind")")
  bits=$([ "$kind" = ppm ] && echo 24 || echo 8)
  row "load $bits-bit" "$(ours "load-$kind")" "$im_load" "$nb_load"
  row "save $bits-bit" "$(ours "save-$kind")" "$(( im_both > im_load ? im_both - im_load : 1 ))" "-"
  row "load + save $bits-bit" "$ours_both" "$im_both" "$nb_both"
done
echo "netpbm: pamsumm for loads, pamtopnm (read and write again) for load + save;"
echo "ImageMagick: convert to null: for loads, file to file for load + save, their difference for saves."
