#!/usr/bin/env bash
# Builds the core libraries and zeltrovan-batch for aarch64 with Debian's cross compiler and
# runs their tests under user-mode emulation (the window is not cross-built).
# Usage: scripts/test-aarch64.sh [JOBS]   (default: the number of CPUs)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}

# The cross compiler, the emulator and the arm64 builds of the libraries the core links.
packages=(g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libgmock-dev:arm64 libsleef-dev:arm64)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    dpkg --add-architecture arm64
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

build=build-aarch64
mkdir -p "$build"
cat >"$build/toolchain.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Debian's multiarch folders hold the arm64 libraries beside the native ones.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
TOOLCHAIN

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/$build/toolchain.cmake" \
    -DZELTROVAN_BUILD_UI=OFF -DZELTROVAN_BUILD_BENCHMARKS=OFF -DZELTROVAN_WERROR=ON
cmake --build "$build" -j "$jobs"
# The emulator of Debian 12 (qemu-user 7.2) hangs in a child process that the emulated program
# forks (it spins right after the fork), and it cannot start another emulated program
# without a binfmt handler: the tests that start processes (the lock holders of the reading,
# the runs of zeltrovan-batch) run on the native build only. A hang elsewhere fails on the
# time limit instead of holding the run.
processes='^BatchRun\.|^ProcessDataFileTest\.(AFileLockedForWritingCannotBeOpened|TheFileIsReleasedOnEveryPath)$'
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 120 -E "$processes"
