#!/usr/bin/env bash
# The two recipes for spreading a survey over machines, run locally on generated files: GNU
# parallel (local jobs instead of hosts) with its rows joined, and the slices of a job array.
# Both must give the rows of one --summary run over the same files. Exit 77 (skipped) where
# GNU parallel is not installed.
#
# usage: parallel_recipe.sh ZELTROVAN_BATCH
set -euo pipefail
export LC_ALL=C
batch=$1
if ! command -v parallel > /dev/null; then
    echo "GNU parallel is not installed (scripts/install-deps.sh brings it): skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 40 files: sines of different periods, every seventh with a decreasing time, every eleventh
# with a bad line, one missing.
for i in $(seq 1 40); do
    awk -v i="$i" 'BEGIN {
        for (n = 0; n < 500; ++n) {
            t = n * 0.01
            if (i % 7 == 0 && n == 300) t = 0.5
            if (i % 11 == 0 && n == 400) { printf "bad line\r\n"; continue }
            printf "%9.3f %8.4f\r\n", t, 3 * sin(6.28318 * t / (0.5 + i * 0.05))
        }
    }' > "$work/survey-$i.txt"
done
ls "$work"/survey-*.txt > "$work/files.txt"
echo "$work/survey-missing.txt" >> "$work/files.txt"

# Joins CSV outputs: the header once, then every row.
join_rows() { awk 'NR == 1 { header = $0; print; next } $0 != header { print }'; }

set +e
"$batch" --summary --format csv --files-from "$work/files.txt" > "$work/single.csv"
single_status=$?
parallel --will-cite -k -j 4 "$batch" --summary --format csv {} :::: "$work/files.txt" | join_rows > "$work/parallel.csv"
for k in 0 1 2; do
    "$batch" --files-from "$work/files.txt" --slice "$k/3" --format csv --output "$work/slice-$k.csv"
done
set -e

status=0
if ! cmp -s "$work/single.csv" "$work/parallel.csv"; then
    echo "GNU parallel's joined rows differ from the single run's:"
    diff "$work/single.csv" "$work/parallel.csv" | head -20
    status=1
fi
# The slices hold every third row each: the same lines in another order.
if ! diff <(sort "$work/single.csv") <(cat "$work"/slice-*.csv | join_rows | sort) > /dev/null; then
    echo "the slices' rows differ from the single run's"
    status=1
fi
# Notes of M4 and M5 rows span two lines; each row starts with its file.
rows=$(grep -c "^$work/survey-" "$work/single.csv")
# The missing file's failure (3) outranks the partial readings (4).
if [[ $rows -ne 41 || $single_status -ne 3 ]]; then
    echo "the single run gave $rows rows and status $single_status, not 41 rows and status 3"
    status=1
fi
exit $status
