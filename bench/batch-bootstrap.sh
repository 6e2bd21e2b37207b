#!/usr/bin/env bash
# Times zeltrovan-batch --method lomb-scargle on 10^4 points and 10^4 frequencies: one scan
# and --bootstrap 1000, each pinned to one core and on all CPUs. Prints wall and user seconds.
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
printf '%-22s %-10s %8s %8s\n' run cores wall_s user_s
for bootstrap in none 1000; do
    extra=()
    [[ $bootstrap != none ]] && extra=(--bootstrap "$bootstrap")
    for cores in one all; do
        pin=()
        [[ $cores == one ]] && pin=(taskset -c 0)
        "${pin[@]}" /usr/bin/time -f "%e %U" -o "$report" "$batch" --summary --fields 1,2 --method lomb-scargle \
            --scan 0.5:50:10000 "${extra[@]}" "$data" > /dev/null
        read -r wall user < "$report"
        printf '%-22s %-10s %8s %8s\n' "bootstrap $bootstrap" "$cores" "$wall" "$user"
    done
done
