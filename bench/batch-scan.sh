#!/usr/bin/env bash
# Times the wide scan: zeltrovan-batch --scan FROM:TO:COUNT on a generated 10^6-point file,
# on all CPUs and pinned to one core. Prints wall and user seconds and nanoseconds of one
# core per sine-cosine pair (one an interval and period).
#
# usage: bench/batch-scan.sh [ZELTROVAN_BATCH [DATA_FILE]]
# ZELTROVAN_BENCH_SCAN (environment) is the scan (default 0.5:50:100000);
# ZELTROVAN_BENCH_SCAN_ONE_CORE the scan of the one-core run (default the same; a smaller
# COUNT gives the per-pair figure sooner).
set -euo pipefail
export LC_ALL=C

batch=${1:-build-release/src/app/zeltrovan-batch}
data=${2:-${TMPDIR:-/tmp}/zeltrovan-scan-1M.txt}
scan=${ZELTROVAN_BENCH_SCAN:-0.5:50:100000}
scan_one=${ZELTROVAN_BENCH_SCAN_ONE_CORE:-$scan}

if [[ ! -x $batch ]]; then
    echo "no executable $batch" >&2
    exit 2
fi
"$(dirname "$0")/make-chain-data.sh" "$data" 1000000 3.3
report=$(mktemp)
trap 'rm -f "$report"' EXIT
printf '%-14s %-22s %8s %8s %12s\n' run scan wall_s user_s ns_per_pair
for run in threaded one-core; do
    s=$scan
    pin=()
    if [[ $run == one-core ]]; then
        s=$scan_one
        pin=(taskset -c 0)
    fi
    "${pin[@]}" /usr/bin/time -f "%e %U" -o "$report" "$batch" --scan "$s" "$data" > /dev/null 2>&1
    read -r wall user < "$report"
    count=${s##*:}
    printf '%-14s %-22s %8s %8s %12.3f\n' "$run" "$s" "$wall" "$user" \
        "$(awk -v u="$user" -v c="$count" 'BEGIN { print u / (c * 999999) * 1e9 }')"
done
