#!/usr/bin/env bash
# Rows a second and peak memory of a survey of many tiny files, to TSV and to an SQLite
# catalogue, at a tenth of the files and at all of them: the same rate at both is a survey
# whose cost is flat in the number of files.
#
# usage: bench/batch-catalogue.sh [ZELTROVAN_BATCH [FOLDER]]
#   ZELTROVAN_BATCH  the executable (default build-release/src/app/zeltrovan-batch)
#   FOLDER           where the files are kept between runs (default
#                    ${TMPDIR:-/tmp}/zeltrovan-tiny); generated when missing
# ZELTROVAN_BENCH_FILES (environment) is the number of files of a newly generated survey
# (default 1000000), each of 20 lines.
set -euo pipefail
export LC_ALL=C

batch=${1:-build-release/src/app/zeltrovan-batch}
folder=${2:-${TMPDIR:-/tmp}/zeltrovan-tiny}
files=${ZELTROVAN_BENCH_FILES:-1000000}

if [[ ! -x $batch ]]; then
    echo "no executable $batch" >&2
    exit 2
fi
if [[ ! -s $folder/list.txt ]]; then
    echo "generating $files files of 20 lines in $folder" >&2
    mkdir -p "$folder"
    /usr/bin/python3 - "$folder" "$files" << 'PYTHON'
import math, os, sys
folder, count = sys.argv[1], int(sys.argv[2])
with open(os.path.join(folder, "list.txt"), "w") as names:
    for f in range(count):
        sub = os.path.join(folder, "%03d" % (f % 1000))
        os.makedirs(sub, exist_ok=True)
        name = os.path.join(sub, "c%07d.txt" % f)
        period = 0.8 + 0.4 * ((f * 7919) % 1000) / 1000
        with open(name, "w", newline="") as out:
            for i in range(20):
                t = 1 + i * 0.05
                out.write("%9.3f %8.4f\r\n" % (t, 10 * math.sin(2 * math.pi * t / period)))
        names.write(name + "\n")
PYTHON
fi
all=$(wc -l < "$folder/list.txt")
head -n $((all / 10)) "$folder/list.txt" > "$folder/tenth.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints files, format, seconds, rows a second and the peak resident set of one survey.
survey() {
    local list=$1 format=$2 output=$work/out.$2
    rm -f "$output"*
    /usr/bin/time -f "%e %M" -o "$work/time" "$batch" --files-from "$list" --format "$format" \
        --output "$output" > /dev/null 2>&1 || true
    read -r seconds peak < "$work/time"
    awk -v n="$(wc -l < "$list")" -v f="$format" -v s="$seconds" -v m="$peak" \
        'BEGIN { printf "%9d files  %-6s %8.2f s  %9.0f rows/s  peak %6.0f MB\n", n, f, s, n / s, m / 1024 }'
}
for list in "$folder/tenth.txt" "$folder/list.txt"; do
    for format in tsv sqlite; do
        survey "$list" "$format"
    done
done
