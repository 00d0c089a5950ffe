#!/usr/bin/env bash
# Times the TIFF module against libtiff's own tools on the same 6000 x 4000 files in one run and
# prints the ratios (module time / tool time; at most 1.10 is the goal, below 1 means the module
# is faster). Usage: bench/tiff_compare.sh [build folder, default build].
# Best of 5 runs each; the tools' times are whole commands (start-up and their own input or output
# included), the module's its load or save call. Loads are set beside tifftopnm (decode, PNM to
# /dev/null) and tiffcp -c none (decode, uncompressed TIFF out); saves beside tiffcp -c lzw|g4
# from an uncompressed TIFF of the same picture. "net" rows take from a load what making its new
# image costs (first touch of the record's pages), which a tool streaming rows out does not pay.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.sh
source bench/lib/tool_table.sh
runs=5
module_bench tiff "${1:-build}"

header
for kind in lzw24 g4; do
  coding=${kind%24}
  topnm=$(best "tifftopnm '$work/$kind.tif' > /dev/null")
  cp=$(best "tiffcp -c none '$work/$kind.tif' '$work/tool.tif'")
  row "load $kind" "$(ours load_$kind)" "$topnm" "tifftopnm"
  row "load $kind" "$(ours load_$kind)" "$cp" "tiffcp -c none"
  row "  net" "$(net load_$kind touch_$kind)" "$cp" "tiffcp -c none (load less the new image's first touch)"
  row "save $kind" "$(ours save_$kind)" "$(best "tiffcp -c $coding '$work/$kind-none.tif' '$work/tool.tif'")" \
    "tiffcp -c $coding"
done
