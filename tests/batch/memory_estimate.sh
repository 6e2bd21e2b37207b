#!/usr/bin/env bash
# The memory a scan needs by the batch tool's own estimate, as its refusal under a small
# address-space limit names it, is not below the largest resident size the same scan reaches
# when it runs, for both methods, a spectrum and a summary of components alike, nor far above
# it. Exit 77 (skipped) without prlimit or /usr/bin/time.
#
# usage: memory_estimate.sh ZELTROVAN_BATCH
set -euo pipefail
export LC_ALL=C
batch=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! command -v prlimit > /dev/null || [ ! -x /usr/bin/time ]; then
    echo "prlimit (util-linux) or /usr/bin/time (time) is missing: skipped"
    exit 77
fi
awk 'BEGIN { for (n = 0; n < 2000; ++n) { t = n * 0.01; printf "%9.3f %8.4f\r\n", t, sin(6.28318 * t) } }' > "$work/small.txt"
scan=1:2:3000000
failed=0
for method in derivative lomb-scargle; do
    for kind in spectrum summary; do
        args=(--method "$method" --scan "$scan")
        [ "$kind" = summary ] && args=(--summary "${args[@]}")
        status=0
        prlimit --as=$((150 * 1024 * 1024)) "$batch" "${args[@]}" "$work/missing.txt" > /dev/null 2> "$work/err" ||
            status=$?
        estimate=$(sed -n 's/.*the periods of the scan need about \([0-9]*\) MB a file.*/\1/p' "$work/err")
        if [ "$status" != 2 ] || [ -z "$estimate" ]; then
            echo "$method $kind under 150 MB: exit $status, no estimate" >&2
            head -c 600 "$work/err" >&2
            exit 1
        fi
        /usr/bin/time -o "$work/peak" -f %M "$batch" "${args[@]}" "$work/small.txt" > /dev/null 2> /dev/null
        peak=$(tail -1 "$work/peak")
        # Both in KB; the estimate's MB are rounded down.
        estimated=$(((estimate + 1) * 1024))
        echo "$method $kind: estimate $estimated KB, peak $peak KB"
        if ((estimated < peak || estimated > 3 * peak / 2)); then
            echo "  the estimate is not within [1, 1.5] times the peak" >&2
            failed=1
        fi
    done
done
exit $failed
