#!/usr/bin/env bash
# Under a process limit that lets no thread start, zeltrovan-batch reads a file large enough
# to be read on threads and gives what it gives without the limit. The limit binds only for a
# user other than root (root passes RLIMIT_NPROC), so as root the limited run is made as
# nobody. Exit 77 (skipped) where the limit cannot be made to bind.
#
# usage: process_limit.sh ZELTROVAN_BATCH
set -euo pipefail
export LC_ALL=C
batch=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

if ! command -v prlimit > /dev/null || ! command -v setpriv > /dev/null; then
    echo "prlimit or setpriv (util-linux) is missing: skipped"
    exit 77
fi
# LeakSanitizer checks at exit from a thread of its own, which the limit refuses; the leak
# check is the unlimited run's business.
as_limited=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" prlimit --nproc=1)
if [ "$(id -u)" = 0 ]; then
    as_limited+=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# Whether the limit binds: a shell that must fork for its background job cannot.
if "${as_limited[@]}" /bin/sh -c '/bin/true & wait' 2> /dev/null; then
    echo "prlimit --nproc does not bind here (no user to run as without the limit passing): skipped"
    exit 77
fi

# About 16 MB of readings, which the reading splits over threads (4 MB a thread).
awk 'BEGIN { for (n = 0; n < 800000; ++n) { t = n * 0.01; printf "%9.3f %8.4f\r\n", t, sin(6.28318 * t) + (n % 7) * 0.01 } }' \
    > "$work/large.txt"
chmod 644 "$work/large.txt"

for stage in import spectrum; do
    status=0
    (cd "$work" && "$batch" --stage "$stage" large.txt) > "$work/free.out" 2> "$work/free.err" || status=$?
    limited_status=0
    (cd "$work" && "${as_limited[@]}" "$batch" --stage "$stage" large.txt) \
        > "$work/limited.out" 2> "$work/limited.err" || limited_status=$?
    if [ "$limited_status" != "$status" ] || ! cmp -s "$work/free.out" "$work/limited.out" ||
        ! cmp -s "$work/free.err" "$work/limited.err"; then
        echo "--stage $stage: exit $limited_status under the limit, $status without" >&2
        head -c 600 "$work/limited.err" >&2
        exit 1
    fi
    echo "--stage $stage: the same $(wc -c < "$work/free.out") bytes and exit $status under --nproc=1"
done
