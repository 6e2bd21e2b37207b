#!/usr/bin/env bash
# Writes the benchmarks' data file when it is missing: the default layout (time in positions
# 1-9, value in 11-18, CR LF line ends), times stepping by 0.001 from 1, the value a sine of
# PERIOD (default 1) and amplitude 10 with uniform noise.
# usage: bench/make-chain-data.sh DATA_FILE [LINES [PERIOD]]
set -euo pipefail
export LC_ALL=C
data=$1
lines=${2:-10000000}
period=${3:-1}
if [[ ! -s $data ]]; then
    echo "generating $lines lines into $data" >&2
    awk -v n="$lines" -v period="$period" 'BEGIN {
        srand(1)
        for (i = 0; i < n; ++i) {
            t = 1 + i * 0.001
            printf "%9.3f %8.4f\r\n", t, 10 * sin(6.283185307179586 * t / period) + (rand() - 0.5)
        }
    }' > "$data.part"
    mv "$data.part" "$data"
fi
