#!/usr/bin/env bash
# Times the JPEG module against libjpeg's own tools on the same 6000 x 4000 picture in one run and
# prints the ratios (module time / tool time; at most 1.10 is the goal, below 1 means the module
# is faster). Usage: bench/jpeg_compare.sh [build folder, default build].
# Best of 5 runs each; the tools' times are whole commands (start-up and reading or writing their
# PPM included), the module's its load or save call. The module's file must be the very file
# cjpeg writes from the same pixels. The "net" row takes from the load what making its new image
# costs (first touch of the record's pages), which djpeg, streaming rows out, does not pay.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.sh
source bench/lib/tool_table.sh
runs=5
module_bench jpeg "${1:-build}"

cjpeg -quality 75 "$work/photo.ppm" > "$work/tool.jpg"
cmp -s "$work/q75.jpg" "$work/tool.jpg" || { echo "the module's file differs from cjpeg's" >&2; exit 1; }
header
row "save q75" "$(ours save_q75)" "$(best "cjpeg -quality 75 '$work/photo.ppm' > '$work/tool.jpg'")" "cjpeg -quality 75"
djpeg=$(best "djpeg -pnm '$work/q75.jpg' > /dev/null")
row "load q75" "$(ours load_q75)" "$djpeg" "djpeg -pnm"
row "  net" "$(net load_q75 touch_q75)" "$djpeg" "djpeg -pnm (load less the new image's first touch)"
row "load q75" "$(ours load_q75)" "$(best "djpeg -pnm -outfile '$work/tool.ppm' '$work/q75.jpg'")" \
  "djpeg -pnm -outfile (the picture kept, in a file)"
