#!/usr/bin/env bash
# The wide scan by the non-uniform FFT beside the rotation path it replaced, on every CPU, in
# one run: zeltrovan-batch --scan on a generated 10^7-point file, this build against one
# built from the revision before the transform. Prints wall seconds of each and their ratio.
#
# usage: bench/scan-vs-rotation.sh [ZELTROVAN_BATCH [DATA_FILE]]
# ZELTROVAN_BENCH_SCAN (environment) is the scan (default 0.5:50:1000000, 10^6 periods);
# ZELTROVAN_BENCH_BASELINE the revision of the rotation path (default 29b8b2d), built once into
# ${TMPDIR:-/tmp}/zeltrovan-rotation-<revision>.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
batch=${1:-build-release/src/app/zeltrovan-batch}
data=${2:-${TMPDIR:-/tmp}/zeltrovan-scan-10M.txt}
scan=${ZELTROVAN_BENCH_SCAN:-0.5:50:1000000}
baseline=${ZELTROVAN_BENCH_BASELINE:-29b8b2d}
if [[ ! -x $batch ]]; then
    echo "no executable $batch" >&2
    exit 2
fi
old=${TMPDIR:-/tmp}/zeltrovan-rotation-$baseline
if [[ ! -x $old/build/src/app/zeltrovan-batch ]]; then
    mkdir -p "$old/src"
    git -C "$here/.." archive "$baseline" | tar -x -C "$old/src"
    cmake -S "$old/src" -B "$old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTROVAN_BUILD_UI=OFF \
        -DZELTROVAN_BUILD_TESTS=OFF > /dev/null
    cmake --build "$old/build" -j "${ZELTROVAN_BENCH_JOBS:-6}" --target zeltrovan-batch > /dev/null
fi
"$here/make-chain-data.sh" "$data" 10000000 3.3
report=$(mktemp)
trap 'rm -f "$report"' EXIT
printf '%-22s %-22s %10s\n' run scan wall_s
declare -A wall
for run in transform rotation; do
    program=$batch
    [[ $run == rotation ]] && program=$old/build/src/app/zeltrovan-batch
    /usr/bin/time -f "%e" -o "$report" "$program" --scan "$scan" "$data" > /dev/null 2>&1
    wall[$run]=$(cat "$report")
    printf '%-22s %-22s %10s\n' "$run" "$scan" "${wall[$run]}"
done
awk -v a="${wall[rotation]}" -v b="${wall[transform]}" 'BEGIN { printf "rotation / transform: %.1f\n", a / b }'
