#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite in a regular build, the module
# installed by pip into a fresh venv with its suite run there, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded
# time. Any failure or sanitizer report fails the run.
# Usage: scripts/test.sh [--quick]   (--quick: the regular build's suite only)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Each stage's heading gives the wall time so far and the processor time its children used, so
# a run on many cores tells what the same run costs on few.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
stage() {
    local cpu
    times >"$times_file" # in this shell: a command substitution would count only its own children
    cpu=$(awk 'NR == 2 { gsub(/[ms]/, " "); print int($1 * 60 + $2 + $3 * 60 + $4) }' "$times_file")
    echo "== $1 (at ${SECONDS} s, ${cpu} s of processor time)"
}

stage "layering and format"
/usr/bin/python3 scripts/check-layers.py
git ls-files -- '*.h' '*.cpp' '*.h.in' | xargs clang-format --dry-run -Werror

stage "regular build"
# Line tables only: a failure's backtrace needs no more, and full debug information costs a good
# part of each compile (a quarter without any, measured on one test file).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DZELTROVAN_BUILD_BENCHMARKS=ON -DZELTROVAN_BUILD_PYTHON=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
[[ "${1:-}" == "--quick" ]] && exit 0

stage "the module installed by pip into a fresh venv, its suite run there"
bash scripts/test-venv.sh build

stage "the Debian package, installed into a scratch root"
JOBS="$jobs" bash scripts/test-package.sh

stage "the core and zeltrovan-batch for aarch64, under emulation"
bash scripts/test-aarch64.sh "$jobs"

stage "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTROVAN_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

stage "fuzzing"
bash scripts/fuzz.sh 20
stage "every test passed"
