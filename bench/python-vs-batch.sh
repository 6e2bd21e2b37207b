#!/usr/bin/env bash
# Times the Python module against zeltrovan-batch on the same data, side by side:
#   read  zeltrovan.read() of a 10^7-line file against the batch tool's reading alone
#         (--summary --stage import, whose only output is one row);
#   scan  zeltrovan.scan(t, y, grid=...) on the 10^6 points read, against the batch tool's
#         scan: its --summary --scan run less its --summary --stage offset run on the file.
# Each figure is the best of ZELTROVAN_BENCH_REPEATS (default 5) runs.
#
# usage: bench/python-vs-batch.sh [BUILD_TREE]   (default build-release, configured with
#        -DZELTROVAN_BUILD_PYTHON=ON)
# ZELTROVAN_BENCH_SCAN (environment) is the scan (default 0.5:50:100000).
set -euo pipefail
export LC_ALL=C
here=$(dirname "$0")
tree=${1:-build-release}
batch=$tree/src/app/zeltrovan-batch
if [[ ! -x $batch || ! -d $tree/python/zeltrovan ]]; then
    echo "no zeltrovan-batch or Python module in $tree" >&2
    exit 2
fi
big=${TMPDIR:-/tmp}/zeltrovan-chain-10M.txt
scan_data=${TMPDIR:-/tmp}/zeltrovan-scan-1M.txt
"$here/make-chain-data.sh" "$big" 10000000
"$here/make-chain-data.sh" "$scan_data" 1000000 3.3
PYTHONPATH=$tree/python exec /usr/bin/python3 "$here/python_vs_batch.py" "$batch" "$big" "$scan_data" \
    "${ZELTROVAN_BENCH_SCAN:-0.5:50:100000}" "${ZELTROVAN_BENCH_REPEATS:-5}"
