# Timing shared by the comparison scripts (sourced; plain sh). Times are wall milliseconds.

# best_of RUNS COMMAND [ARG...]: the best time of RUNS runs of the command. Its output goes where
# the caller's goes.
best_of() {
  _best_runs=$1
  shift
  _best=
  _run=0
  while [ "$_run" -lt "$_best_runs" ]; do
    _t0=$(date +%s%N)
    "$@"
    _t=$(( ($(date +%s%N) - _t0) / 1000000 ))
    if [ -z "$_best" ] || [ "$_t" -lt "$_best" ]; then _best=$_t; fi
    _run=$((_run + 1))
  done
  echo "$_best"
}

quietly() { "$@" >/dev/null 2>&1; }

# best COMMAND-LINE: the best time of $runs runs of a shell command line, its output dropped.
best() { best_of "$runs" quietly bash -c "$1"; }

# module_bench NAME BUILD-FOLDER: runs bench_NAME of the build in a new folder $work (removed on
# exit), which it leaves its files in; its "name milliseconds" lines go to $work/ours.txt.
module_bench() {
  bench="$2/bench/bench_$1"
  [ -x "$bench" ] || { echo "no $bench: build the bench_$1 target first" >&2; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$bench" "$work" > "$work/ours.txt"
}

# The module's best time of a named step.
ours() { awk -v k="$1" '$1 == k { print $2 }' "$work/ours.txt"; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
