#!/usr/bin/env bash
# The wide scan beside astropy's LombScargle(method='fast') on the same 10^6 points and grid
# of frequencies, both pinned to one core, and the wide scan on every CPU: seconds, and each
# one's largest error against its own exact sums at 200 of the grid's frequencies, relative to
# its largest value (ours: the bars of --scan-periods at the same printed periods, which sums
# term by term). astropy's seconds are its power() call alone; ours are given both ways: the
# whole zeltrovan-batch process (reading, derivative and printing included), and the scan
# alone in the process (scan-seconds, the derivative chain and the Lomb–Scargle on the same
# grid), which is the figure to set beside astropy's: the first scan of a fresh process and the
# median of five in one process, as astropy's first call and median of five. Installs Debian's python3-astropy when it
# is missing.
#
# usage: bench/scan-vs-astropy.sh [ZELTROVAN_BATCH [DATA_FILE [SCAN_SECONDS]]]
# ZELTROVAN_BENCH_SCAN (environment) is the scan (default 0.5:50:100000).
set -euo pipefail
export LC_ALL=C
here=$(dirname "$0")
batch=${1:-build-release/src/app/zeltrovan-batch}
data=${2:-${TMPDIR:-/tmp}/zeltrovan-scan-1M.txt}
seconds=${3:-$(dirname "$batch")/../../bench/periodogram/scan-seconds}
scan=${ZELTROVAN_BENCH_SCAN:-0.5:50:100000}
for program in "$batch" "$seconds"; do
    if [[ ! -x $program ]]; then
        echo "no executable $program (a Release tree with -DZELTROVAN_BUILD_BENCHMARKS=ON)" >&2
        exit 2
    fi
done
bash "$here/../scripts/install-deps.sh" python3-astropy
"$here/make-chain-data.sh" "$data" 1000000 3.3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-24s %8s %9s %14s\n' run seconds median relative_error
for run in one-core all-cores; do
    pin=()
    [[ $run == one-core ]] && pin=(taskset -c 0)
    "${pin[@]}" /usr/bin/time -f "%e" -o "$work/time" "$batch" --scan "$scan" "$data" > "$work/$run.tsv" 2> /dev/null
    # 200 printed periods of the scan, summed term by term.
    awk -v n="$(wc -l < "$work/$run.tsv")" 'NR % int(n / 200) == 1 { print $1 }' "$work/$run.tsv" > "$work/periods"
    "$batch" --scan-periods "$work/periods" "$data" > "$work/direct.tsv" 2> /dev/null
    error=$(awk -F '\t' 'NR == FNR { bar[$1] = $2; if ($2 > top) top = $2; next }
        { d = bar[$1] - $2; if (d < 0) d = -d; if (d > worst) worst = d }
        END { printf "%.2e", worst / top }' "$work/$run.tsv" "$work/direct.tsv")
    printf '%-24s %8s %9s %14s\n' "zeltrovan $run" "$(cat "$work/time")" "" "$error"
done
for method in derivative lomb-scargle; do
    taskset -c 0 "$seconds" "$method" "$data" "$scan" 1 5 |
        awk -v name="$method" '{ printf "%-24s %8.3f %9.3f %14s\n", name " scan alone", $1, $2, "" }'
done
OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 taskset -c 0 /usr/bin/python3 "$here/scan-astropy.py" "$data" "$scan" |
    awk '{ printf "%-24s %8s %9s %14s\n", "astropy fast one-core", $2, $3, $5 }'
