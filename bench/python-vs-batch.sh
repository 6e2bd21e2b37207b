#!/usr/bin/env bash
# Times the Python module against the C++ on the same data, side by side:
#   read  zeltrovan.read() of bench_import's 10^7-line file against the C++ reading alone
#         (bench_import's BM_ImportIntoSeries1, in one process, the mean of its runs);
#   scan  zeltrovan.scan(t, y, grid=...) on 10^6 points, against zeltrovan-batch's scan: its
#         --summary --scan run less its --summary --stage offset run on the file, best of
#         ZELTROVAN_BENCH_ROUNDS (default 3) rounds, the Python side likewise less offset(). The
#         two sides take turns, and each figure is its best round.
#
# usage: bench/python-vs-batch.sh [BUILD_TREE]   (default build-release, configured with
#        -DZELTROVAN_BUILD_PYTHON=ON)
# ZELTROVAN_BENCH_SCAN (environment) is the scan (default 0.5:50:100000).
set -euo pipefail
export LC_ALL=C
here=$(dirname "$0")
tree=${1:-build-release}
batch=$tree/src/app/zeltrovan-batch
bench_import=$tree/bench/import/bench_import
if [[ ! -x $batch || ! -x $bench_import || ! -d $tree/python/zeltrovan ]]; then
    echo "no zeltrovan-batch, bench_import or Python module in $tree" >&2
    exit 2
fi
scan_data=${TMPDIR:-/tmp}/zeltrovan-scan-1M.txt
"$here/make-chain-data.sh" "$scan_data" 1000000 3.3
PYTHONPATH=$tree/python exec /usr/bin/python3 "$here/python_vs_batch.py" "$bench_import" "$batch" "$scan_data" \
    "${ZELTROVAN_BENCH_SCAN:-0.5:50:100000}" "${ZELTROVAN_BENCH_ROUNDS:-3}"
