#!/usr/bin/env bash
# Rows a second and peak memory of an SQLite catalogue of many rows written by one run: tables
# of 10^5 short series each, told apart by --group-by, a tenth of the rows and then all of them.
# The same rate and a peak that does not grow with the rows are a catalogue whose cost is flat
# in its size.
#
# usage: bench/batch-catalogue-rows.sh [ZELTROVAN_BATCH [FOLDER]]
#   ZELTROVAN_BATCH  the executable (default build-release/src/app/zeltrovan-batch)
#   FOLDER           where the table is kept between runs (default
#                    ${TMPDIR:-/tmp}/zeltrovan-rows); generated when missing
# ZELTROVAN_BENCH_ROWS (environment) is the rows of the whole catalogue (default 10000000), a
# multiple of 10^6: as many names of one table of 10^5 series of 4 lines.
set -euo pipefail
export LC_ALL=C

batch=${1:-build-release/src/app/zeltrovan-batch}
folder=${2:-${TMPDIR:-/tmp}/zeltrovan-rows}
rows=${ZELTROVAN_BENCH_ROWS:-10000000}
series=100000

if [[ ! -x $batch ]]; then
    echo "no executable $batch" >&2
    exit 2
fi
mkdir -p "$folder"
if [[ ! -s $folder/table.txt ]]; then
    awk -v n="$series" 'BEGIN {
        for (s = 0; s < n; ++s) for (i = 0; i < 4; ++i) printf "%.2f %.4f s%d\n", 1 + i * 0.05, sin(s + i), s
    }' > "$folder/table.txt"
fi
# The same table under many names: each name is a file of its own to the run.
for ((k = 0; k < rows / series; ++k)); do
    [[ -e $folder/table-$k.txt ]] || ln -s table.txt "$folder/table-$k.txt"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tables in $((rows / series / 10)) $((rows / series)); do
    rm -f "$work"/survey.db*
    /usr/bin/time -f "%e %M" -o "$work/time" "$batch" --fields 1,2 --group-by 3 --format sqlite \
        --output "$work/survey.db" $(seq -f "$folder/table-%g.txt" 0 $((tables - 1))) > /dev/null 2>&1 || true
    read -r seconds peak < "$work/time"
    written=$(/usr/bin/python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("select count(*) from rows where status = 0").fetchone()[0])' \
        "$work/survey.db")
    awk -v n="$written" -v s="$seconds" -v m="$peak" -v b="$(stat -c %s "$work/survey.db")" \
        'BEGIN { printf "%9d rows  %8.2f s  %9.0f rows/s  peak %6.0f MB  catalogue %6.0f MB\n", n, s, n / s, m / 1024, b / 1048576 }'
done
