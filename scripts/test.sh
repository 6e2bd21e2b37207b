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

echo "== layering and format (at ${SECONDS} s)"
/usr/bin/python3 scripts/check-layers.py
git ls-files -- '*.h' '*.cpp' '*.h.in' | xargs clang-format --dry-run -Werror

echo "== regular build (at ${SECONDS} s)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTROVAN_BUILD_BENCHMARKS=ON -DZELTROVAN_BUILD_PYTHON=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
[[ "${1:-}" == "--quick" ]] && exit 0

echo "== the module installed by pip into a fresh venv, its suite run there (at ${SECONDS} s)"
bash scripts/test-venv.sh build

echo "== the Debian package, installed into a scratch root (at ${SECONDS} s)"
JOBS="$jobs" bash scripts/test-package.sh

echo "== the core and zeltrovan-batch for aarch64, under emulation (at ${SECONDS} s)"
bash scripts/test-aarch64.sh "$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer (at ${SECONDS} s)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTROVAN_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

echo "== fuzzing (at ${SECONDS} s)"
bash scripts/fuzz.sh 20
echo "== every test passed (in ${SECONDS} s)"
