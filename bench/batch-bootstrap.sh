#!/usr/bin/env bash
# Times zeltrovan-batch --method lomb-scargle on 10^4 points and 10^4 frequencies: the summary
# row of one scan and of --bootstrap 1000, each pinned to one core and on all CPUs; then the
# spectrum's points alone and with --bootstrap 1000 --components 2, which only a summary row
# shows (the two should take the same time), on all CPUs. Prints wall and user seconds.
#
# usage: bench/batch-bootstrap.sh [ZELTROVAN_BATCH]
set -euo pipefail
export LC_ALL=C

batch=${1:-build-release/src/app/zeltrovan-batch}
if [[ ! -x $batch ]]; then
    echo "no executable $batch" >&2
    exit 2
fi
data=$(mktemp)
report=$(mktemp)
trap 'rm -f "$data" "$report"' EXIT
/usr/bin/python3 - "$data" <<'PY'
import math, random, sys
random.seed(4)
t = 0.0
with open(sys.argv[1], "w") as out:
    for _ in range(10_000):
        t += random.expovariate(100)
        out.write(f"{t!r} {0.2 * math.sin(2 * math.pi * t / 3.3) + random.gauss(0, 1)!r}\n")
PY
# run NAME CORES ARG...: one timed run of the batch tool on the data.
run() {
    local name=$1 cores=$2
    shift 2
    local pin=()
    [[ $cores == one ]] && pin=(taskset -c 0)
    "${pin[@]}" /usr/bin/time -f "%e %U" -o "$report" "$batch" --fields 1,2 --method lomb-scargle \
        --scan 0.5:50:10000 "$@" "$data" > /dev/null
    read -r wall user < "$report"
    printf '%-40s %-10s %8s %8s\n' "$name" "$cores" "$wall" "$user"
}
printf '%-40s %-10s %8s %8s\n' run cores wall_s user_s
for cores in one all; do
    run "summary, bootstrap none" "$cores" --summary
done
for cores in one all; do
    run "summary, bootstrap 1000" "$cores" --summary --bootstrap 1000
done
run "spectrum" all
run "spectrum, bootstrap 1000 components 2" all --bootstrap 1000 --components 2
