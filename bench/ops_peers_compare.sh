#!/bin/sh
# The image operations of the library beside OpenCV's imgproc and libvips in one process, on one
# thread and on all threads, with the pixel-identity check where a peer computes the same thing.
#   bench/ops_peers_compare.sh [BUILD_DIR] [RUNS]
# The peers are benchmark-only packages (scripts/install-deps installs them); a peer missing when
# the benchmark was built prints "-". Ratios above 1 mean this library is faster. The machine is
# shared: times are the best of RUNS, and a second run shows the spread.
set -eu
build=${1:-build}
runs=${2:-5}
bench=$build/bench/bench_ops_peers
if [ ! -x "$bench" ]; then
  echo "ops_peers: $bench is not built (cmake --build $build --target bench_ops_peers); skipped"
  exit 0
fi
"$bench" "$runs"
