#!/usr/bin/env bash
# Under an address-space limit (ulimit -v) of 600 MB, a scan whose 10^7 periods need more is a
# usage error naming the need, before any file is read (the data file here does not exist);
# one that fits runs, also in 100 files at once; a gzip file that inflates to one line of
# 700 MB is read to the columns' last position, refused as a row of fields, and where a field
# runs to the line's end a memory failure (status 3, said in plain words), not a line that did
# not convert.
# Exit 77 (skipped) without prlimit.
#
# usage: memory_limit.sh ZELTROVAN_BATCH
set -euo pipefail
export LC_ALL=C
batch=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! command -v prlimit > /dev/null; then
    echo "prlimit (util-linux) is missing: skipped"
    exit 77
fi
limited=(prlimit --as=$((600 * 1024 * 1024)))

status=0
"${limited[@]}" "$batch" --scan 1:2:10000000 "$work/missing.txt" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" != 2 ] || ! grep -q "the periods of the scan need about 848 MB a file, more than the" "$work/err" ||
    grep -q "missing.txt" "$work/err"; then
    echo "10^7 periods under 600 MB: exit $status" >&2
    head -c 600 "$work/err" >&2
    exit 1
fi
echo "10^7 periods under 600 MB: exit 2, $(head -1 "$work/err")"

awk 'BEGIN { for (n = 0; n < 2000; ++n) { t = n * 0.01; printf "%9.3f %8.4f\r\n", t, sin(6.28318 * t) } }' > "$work/small.txt"
status=0
"${limited[@]}" "$batch" --scan 1:2:100000 "$work/small.txt" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" != 0 ] || [ "$(wc -l < "$work/out")" != 100000 ]; then
    echo "10^5 periods under 600 MB: exit $status" >&2
    head -c 600 "$work/err" >&2
    exit 1
fi
echo "10^5 periods under 600 MB: exit 0, 100000 bars"

# 100 small files under Lomb-Scargle, as many in flight as the address space holds with their
# threads' stacks and arenas: every file done, none aborted for memory.
for n in $(seq 1 100); do cp "$work/small.txt" "$work/many$n.txt"; done
status=0
"${limited[@]}" "$batch" --summary --method lomb-scargle --scan 0.1:10:100000 "$work"/many*.txt > "$work/out" 2> "$work/err" ||
    status=$?
# Under --keep-going a file that failed (status 3) would make the exit status 3.
done=$(wc -l < "$work/out")
if [ "$status" != 0 ] || [ "$done" != 100 ] || grep -q "out of memory" "$work/out"; then
    echo "100 files under Lomb-Scargle under 600 MB: exit $status, $done done" >&2
    head -c 600 "$work/err" >&2
    exit 1
fi
echo "100 files under Lomb-Scargle under 600 MB: exit 0, 100 done"

# The same line in fixed columns is read to the last position the fields need, no further.
{
    printf '    1.0   2.0'
    head -c 700000000 /dev/zero | tr '\0' 7
    printf '\r\n    2.0   3.0\r\n    3.0   1.0\r\n'
} | gzip -1 > "$work/columns.gz"
status=0
"${limited[@]}" "$batch" --stage import "$work/columns.gz" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" != 0 ] || [ "$(wc -l < "$work/out")" != 3 ]; then
    echo "a 700 MB line in fixed columns under 600 MB: exit $status" >&2
    head -c 600 "$work/err" >&2
    exit 1
fi
echo "a 700 MB line in fixed columns under 600 MB: exit 0, 3 points"
rm "$work/columns.gz"

# 3 MB of gzip, one line of 700 MB once inflated: a value field to the line's end needs all of it.
head -c 700000000 /dev/zero | tr '\0' 7 | gzip -1 > "$work/line.gz"
for shape in single summary; do
    args=(--func-to eol "$work/line.gz")
    [ "$shape" = summary ] && args=(--summary "${args[@]}")
    status=0
    "${limited[@]}" "$batch" "${args[@]}" > "$work/out" 2> "$work/err" || status=$?
    said="out of memory: the work needs more memory than the process may use"
    if [ "$status" != 3 ] || ! grep -q "$said" "$work/err" "$work/out" || grep -q "знакомест" "$work/err" "$work/out"; then
        echo "a 700 MB line under 600 MB ($shape): exit $status" >&2
        head -c 600 "$work/err" "$work/out" >&2
        exit 1
    fi
    echo "a 700 MB line under 600 MB ($shape): exit 3, $(cat "$work/err" "$work/out" | head -1)"
done

# Delimited fields hold no line longer than any row: the line is refused, said as such.
status=0
"${limited[@]}" "$batch" --fields 1,2 "$work/line.gz" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" != 1 ] || ! grep -q "a line of the file is longer than 64 MiB" "$work/err"; then
    echo "a 700 MB line of fields under 600 MB: exit $status" >&2
    head -c 600 "$work/err" >&2
    exit 1
fi
echo "a 700 MB line of fields under 600 MB: exit 1, $(grep -m1 'longer than' "$work/err")"
