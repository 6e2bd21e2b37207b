#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs each for a bounded time from its committed seed corpus. A crash or sanitizer report
# fails the run; the input that caused it is left in build-fuzz/artifacts/.
# Usage: scripts/fuzz.sh [SECONDS_EACH]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELTROVAN_BUILD_UI=OFF -DZELTROVAN_BUILD_TESTS=OFF -DZELTROVAN_BUILD_FUZZERS=ON -DZELTROVAN_SANITIZE=ON
cmake --build build-fuzz -j "$(nproc)"

mkdir -p build-fuzz/artifacts
# One target's run: its report's last lines, or its whole log and a failure.
fuzz_one() {
    local name=$1 corpus=$2
    local work=build-fuzz/corpus/$name log=build-fuzz/fuzz_$name.log
    mkdir -p "$work"
    # New inputs go to the scratch folder; the committed seeds are only read.
    if ! ./build-fuzz/tests/fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$name"- \
        "$work" "$corpus" >"$log" 2>&1; then
        cat "$log"
        echo "fuzz_$name failed; the input is in build-fuzz/artifacts/" >&2
        return 1
    fi
    echo "== fuzz_$name for ${seconds}s"
    grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$log"
}

# Each target is one process on one CPU: they run side by side, as many at a time as there are
# CPUs, so the stage takes its seconds a round and not a target.
pids=()
names=()
for corpus in tests/fuzz/corpus/*/; do
    while (($(jobs -rp | wc -l) >= $(nproc))); do
        sleep 1
    done
    name=$(basename "$corpus")
    fuzz_one "$name" "$corpus" >build-fuzz/fuzz_"$name".summary 2>&1 &
    pids+=($!)
    names+=("$name")
done
failed=0
for k in "${!pids[@]}"; do
    wait "${pids[$k]}" || failed=1
    cat build-fuzz/fuzz_"${names[$k]}".summary
done
exit "$failed"
