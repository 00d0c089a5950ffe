#!/usr/bin/env bash
# Times the PBM/PGM/PPM module against netpbm and ImageMagick on the same 6000 x 4000 files in one
# run and prints the ratios (peer time / module time; above 1 means the module is faster).
# Usage: bench/pnm_compare.sh [build folder, default build]. Best of 3 runs for each peer command;
# the peers' times are whole commands (start-up included), the module's its load or save call.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/bench_pnm"
[ -x "$bench" ] || { echo "no $bench: build the bench_pnm target first" >&2; exit 1; }
magick=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" "$work" > "$work/ours.txt"
ours() { awk -v k="$1" '$1 == k { print $2 }' "$work/ours.txt"; }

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

printf '%-30s %10s %12s %8s %10s %8s\n' "6000 x 4000" "module ms" "ImageMagick" "ratio" "netpbm" "ratio"
row() {
  awk -v n="$1" -v o="$2" -v m="$3" -v p="$4" \
    'BEGIN { if (p == "-") printf "%-30s %10.1f %12d %7.1fx %10s %8s\n", n, o, m, m / o, "-", "-"; else printf "%-30s %10.1f %12d %7.1fx %10d %7.1fx\n", n, o, m, m / o, p, p / o }'
}
for kind in ppm pgm; do
  file="$work/big.$kind"
  # netpbm has no reader that only reads: pamsumm reads every sample and adds them up.
  nb_load=$(best "pamsumm -sum -brief '$file'")
  im_load=$(best "$magick '$file' null:")
  nb_both=$(best "pamtopnm '$file' > '$work/nb.$kind'")
  im_both=$(best "$magick '$file' '$work/im.$kind'")
  ours_both=$(awk -v a="$(ours "load-$kind")" -v b="$(ours "save-$kind")" 'BEGIN { print a + b }')
  bits=$([ "$kind" = ppm ] && echo 24 || echo 8)
  row "load $bits-bit" "$(ours "load-$kind")" "$im_load" "$nb_load"
  row "save $bits-bit" "$(ours "save-$kind")" "$(( im_both > im_load ? im_both - im_load : 1 ))" "-"
  row "load + save $bits-bit" "$ours_both" "$im_both" "$nb_both"
done
echo "netpbm: pamsumm for loads, pamtopnm (read and write again) for load + save;"
echo "ImageMagick: convert to null: for loads, file to file for load + save, their difference for saves."
