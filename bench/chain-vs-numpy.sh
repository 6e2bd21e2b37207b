#!/usr/bin/env bash
# The whole chain on the benchmarks' 10,000,000-line file, side by side in one run: the numpy
# user's pipeline (bench/chain-numpy.py, Debian's python3-numpy), zeltrovan-batch on all the
# CPUs it may use and zeltrovan-batch pinned to one core. Budgets: all CPUs at least 40x faster
# than numpy, one core at most 1.2 s.
#
# usage: bench/chain-vs-numpy.sh [ZELTROVAN_BATCH [DATA_FILE]]   (defaults as bench/batch-chain.sh)
set -euo pipefail
export LC_ALL=C
here=$(dirname "$0")
batch=${1:-build-release/src/app/zeltrovan-batch}
data=${2:-${TMPDIR:-/tmp}/zeltrovan-batch-chain-10M.txt}
"$here/make-chain-data.sh" "$data" "${ZELTROVAN_BENCH_LINES:-10000000}"
cat "$data" > /dev/null # from the page cache for every run

seconds() { # runs the command, prints its wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
numpy=$(seconds /usr/bin/python3 "$here/chain-numpy.py" "$data")
all=$(seconds "$batch" --stage spectrum "$data")
one=$(seconds taskset -c 0 "$batch" --stage spectrum "$data")
echo "numpy pipeline:            $numpy s"
echo "zeltrovan-batch, all CPUs: $all s ($(awk -v a="$numpy" -v b="$all" 'BEGIN { printf "%.1f", a / b }')x faster than numpy)"
echo "zeltrovan-batch, one core: $one s"
