#!/usr/bin/env bash
# Times zeltrovan-batch on a generated 10,000,000-line data file, one run per stage, pinned to
# one core: wall, user and system time and peak resident memory of each run. Each run reads
# the file and does every stage up to the one named, so the spectrum run is the whole chain
# (budget: 3 s on one core, 1 GB peak); the other runs also print their millions of points.
#
# usage: bench/batch-chain.sh [ZELTROVAN_BATCH [DATA_FILE]]
#   ZELTROVAN_BATCH  the executable (default build-release/src/app/zeltrovan-batch); build it in
#                    Release: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#   DATA_FILE        where the data file is kept between runs (default
#                    ${TMPDIR:-/tmp}/zeltrovan-batch-chain-10M.txt); generated when missing
# ZELTROVAN_BENCH_LINES (environment) changes the number of lines of a newly generated file.
set -euo pipefail
export LC_ALL=C

batch=${1:-build-release/src/app/zeltrovan-batch}
data=${2:-${TMPDIR:-/tmp}/zeltrovan-batch-chain-10M.txt}
lines=${ZELTROVAN_BENCH_LINES:-10000000}

if [[ ! -x $batch ]]; then
    echo "no executable $batch" >&2
    exit 2
fi
"$(dirname "$0")/make-chain-data.sh" "$data" "$lines"

echo "zeltrovan-batch: $batch"
echo "data file: $data ($(wc -l < "$data") lines, $(du -h "$data" | cut -f1))"
echo "each run pinned to core 0 (taskset -c 0); its standard output is counted by wc"
printf '%-11s %9s %9s %9s %12s %6s %s\n' stage wall_s user_s sys_s peak_MiB exit stdout_lines
report=$(mktemp)
trap 'rm -f "$report"' EXIT
for stage in import derivative sigma offset spectrum; do
    out_lines=$( (taskset -c 0 /usr/bin/time -v -o "$report" "$batch" --stage "$stage" "$data" 2>/dev/null || true) | wc -l)
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$report" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.2f", s }')
    user=$(sed -n 's/.*User time (seconds): //p' "$report")
    sys=$(sed -n 's/.*System time (seconds): //p' "$report")
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$report")
    status=$(sed -n 's/.*Exit status: //p' "$report")
    printf '%-11s %9s %9s %9s %12s %6s %s\n' "$stage" "$wall" "$user" "$sys" \
        "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')" "${status:-?}" "$out_lines"
done
