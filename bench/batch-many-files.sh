#!/usr/bin/env bash
# Times a survey of many files: zeltrovan-batch once per file in a shell loop, against one
# summary run over all of them on one job and on all CPUs. Prints wall seconds and files per
# second of each, and the summary's speed-up over the loop. Every run is the whole chain.
#
# usage: bench/batch-many-files.sh [ZELTROVAN_BATCH [FOLDER]]
#   ZELTROVAN_BATCH  the executable (default build-release/src/app/zeltrovan-batch)
#   FOLDER           where the files are kept between runs (default
#                    ${TMPDIR:-/tmp}/zeltrovan-survey); generated when missing
# ZELTROVAN_BENCH_FILES and ZELTROVAN_BENCH_LINES (environment) change the size of a newly
# generated survey (default 1000 files of 10000 lines).
set -euo pipefail
export LC_ALL=C

batch=${1:-build-release/src/app/zeltrovan-batch}
folder=${2:-${TMPDIR:-/tmp}/zeltrovan-survey}
files=${ZELTROVAN_BENCH_FILES:-1000}
lines=${ZELTROVAN_BENCH_LINES:-10000}

if [[ ! -x $batch ]]; then
    echo "no executable $batch" >&2
    exit 2
fi
if [[ ! -s $folder/list.txt ]]; then
    echo "generating $files files of $lines lines in $folder" >&2
    mkdir -p "$folder"
    awk -v files="$files" -v n="$lines" -v folder="$folder" 'BEGIN {
        srand(3)
        for (f = 1; f <= files; ++f) {
            name = sprintf("%s/light-curve-%04d.txt", folder, f)
            period = 0.8 + 0.4 * rand()
            for (i = 0; i < n; ++i) {
                t = 1 + i * 0.001
                printf "%9.3f %8.4f\r\n", t, 10 * sin(6.283185307179586 * t / period) + (rand() - 0.5) > name
            }
            close(name)
            print name > (folder "/list.txt")
        }
    }'
fi
count=$(wc -l < "$folder/list.txt")

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
loop() {
    while read -r file; do
        "$batch" "$file" > /dev/null 2>&1 || true
    done < "$folder/list.txt"
}

echo "zeltrovan-batch: $batch"
echo "survey: $count files of $lines lines in $folder; CPUs usable: $(nproc)"
printf '%-28s %9s %11s\n' run wall_s files_per_s
loop_s=$(seconds loop)
printf '%-28s %9s %11.0f\n' "shell loop of single runs" "$loop_s" "$(awk -v c="$count" -v s="$loop_s" 'BEGIN { print c / s }')"
for jobs in 1 "$(nproc)"; do
    s=$(seconds "$batch" --jobs "$jobs" --files-from "$folder/list.txt")
    printf '%-28s %9s %11.0f   %.1fx the loop\n' "summary, --jobs $jobs" "$s" \
        "$(awk -v c="$count" -v s="$s" 'BEGIN { print c / s }')" "$(awk -v l="$loop_s" -v s="$s" 'BEGIN { print l / s }')"
done
