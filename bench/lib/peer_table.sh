# The table of the comparisons with ImageMagick and netpbm (sourced): header TITLE, then
# row NAME MODULE-MS IMAGEMAGICK-MS NETPBM-MS (or - for none). $label_width is the first
# column's width (32 unless set).

header() {
  printf "%-${label_width:-32}s %10s %12s %8s %10s %8s\n" "$1" "module ms" "ImageMagick" "ratio" "netpbm" "ratio"
}
row() {
  awk -v w="${label_width:-32}" -v n="$1" -v o="$2" -v m="$3" -v p="$4" 'BEGIN {
    if (p == "-") { f = "%-" w "s %10.1f %12d %7.1fx %10s %8s\n"; printf f, n, o, m, m / o, "-", "-" }
    else { f = "%-" w "s %10.1f %12d %7.1fx %10d %7.1fx\n"; printf f, n, o, m, m / o, p, p / o } }'
}
