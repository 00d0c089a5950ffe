# Shared by bench/pcx_compare.sh and bench/tga_compare.sh (sourced; $work holds ours.txt).

# The module's best time of a named step, in milliseconds.
ours() { awk -v k="$1" '$1 == k { print $2 }' "$work/ours.txt"; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }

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

header() { printf '%-32s %10s %12s %8s %10s %8s\n' "$1" "module ms" "ImageMagick" "ratio" "netpbm" "ratio"; }
# name, module ms, ImageMagick ms, netpbm ms (or -)
row() {
  awk -v n="$1" -v o="$2" -v m="$3" -v p="$4" 'BEGIN {
    if (p == "-") printf "%-32s %10.1f %12d %7.1fx %10s %8s\n", n, o, m, m / o, "-", "-";
    else printf "%-32s %10.1f %12d %7.1fx %10d %7.1fx\n", n, o, m, m / o, p, p / o }'
}
