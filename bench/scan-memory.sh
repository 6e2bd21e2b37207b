#!/usr/bin/env bash
# The memory of a wide scan: the largest resident size (/usr/bin/time -f %M) of
# zeltrovan-batch [--summary] --method M --scan 1:2:COUNT on the example file (2000 points),
# for both methods, a spectrum and a summary of components, in bytes a period, beside the
# batch tool's own estimate (its refusal under a small address-space limit names it) and the
# estimate over the peak.
#
# usage: bench/scan-memory.sh [ZELTROVAN_BATCH [DATA_FILE]]
# ZELTROVAN_BENCH_PERIODS (environment) is COUNT (default 10000000).
set -euo pipefail
export LC_ALL=C

batch=${1:-build/src/app/zeltrovan-batch}
data=${2:-$(dirname "$0")/../examples/sine-period-1.txt}
count=${ZELTROVAN_BENCH_PERIODS:-10000000}
if [[ ! -x $batch ]]; then
    echo "no executable $batch" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-13s %-9s %10s %9s %12s %9s %10s\n' method run peak_MB seconds bytes_period estimate ratio
for method in derivative lomb-scargle; do
    for run in spectrum summary; do
        args=(--method "$method" --scan "1:2:$count")
        [[ $run == summary ]] && args=(--summary "${args[@]}")
        /usr/bin/time -o "$work/time" -f '%M %e' "$batch" "${args[@]}" "$data" > /dev/null 2> /dev/null
        read -r peak seconds < <(tail -1 "$work/time")
        prlimit --as=$((150 * 1024 * 1024)) "$batch" "${args[@]}" "$work/missing.txt" > /dev/null 2> "$work/err" || true
        estimate=$(sed -n 's/.*the periods of the scan need about \([0-9]*\) MB a file.*/\1/p' "$work/err")
        awk -v m="$method" -v r="$run" -v p="$peak" -v s="$seconds" -v n="$count" -v e="${estimate:-0}" 'BEGIN {
            printf "%-13s %-9s %10.0f %9.2f %12.1f %9s %10.3f\n", m, r, p / 1024, s, p * 1024 / n,
                   e == 0 ? "-" : e, e * 1024 / p }'
    done
done
