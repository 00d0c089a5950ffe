# The table of the comparisons with a format library's own tools (sourced): header, then
# row NAME MODULE-MS TOOL-MS TOOL (the ratio is module time / tool time).

header() { printf "%-12s %9s %9s %7s  %s\n" "work" "module ms" "tool ms" "ratio" "tool"; }
row() {
  awk -v n="$1" -v o="$2" -v t="$3" -v tool="$4" 'BEGIN { printf "%-12s %9.1f %9.1f %7.2f  %s\n", n, o, t, o / t, tool }'
}
# net LOAD TOUCH: a load's time less what making its new image costs (the record's pages touched
# the first time), which a tool streaming its rows out does not pay.
net() { awk -v a="$(ours "$1")" -v b="$(ours "$2")" 'BEGIN { d = a - b; printf "%.1f", (d > 0 ? d : 0.1) }'; }
