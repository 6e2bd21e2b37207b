#!/usr/bin/env bash
# Builds the core libraries and zeltrovan-batch for aarch64 with Debian's cross compiler and
# runs their tests under user-mode emulation (the window is not cross-built).
# Usage: scripts/test-aarch64.sh [JOBS]   (default: the number of CPUs)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}

# The cross compiler, the emulator and the arm64 builds of the libraries the core links. The
# emulated programs load Debian's arm64 libraries (libstdc++6:arm64 among them) from their
# multiarch folders: loading the cross compiler's own copies instead (qemu -L) hangs every
# thread and child process they start.
packages=(g++-aarch64-linux-gnu qemu-user libstdc++6:arm64 libgtest-dev:arm64 libgmock-dev:arm64
    libsleef-dev:arm64 libfftw3-dev:arm64 zlib1g-dev:arm64 libcfitsio-dev:arm64 libsqlite3-dev:arm64)
bash scripts/install-deps.sh "${packages[@]}"

build=build-aarch64
mkdir -p "$build"
cat >"$build/toolchain.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Debian's multiarch folders hold the arm64 libraries beside the native ones.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
TOOLCHAIN

# Without debug information, a quarter of the build's time: nothing is debugged under the
# emulator, and a failure is rerun natively.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/$build/toolchain.cmake" \
    -DZELTROVAN_BUILD_UI=OFF -DZELTROVAN_BUILD_BENCHMARKS=OFF -DZELTROVAN_WERROR=ON
# On a machine of few cores the whole emulated suite would take most of a half-hour run: there
# only the arithmetic layers' suites are built and run (labelled so in tests/), which are what
# the emulator is here for, aarch64's quad long double and its rounding. Reading, output and
# the batch tool's runs are the same code on every machine.
targets=()
selection=()
if ((jobs < 8)); then
    targets=(--target test_numtext test_model test_numeric test_nufft test_analysis test_periodogram)
    selection=(-L '^arithmetic$')
fi
cmake --build "$build" -j "$jobs" "${targets[@]}"
# A hang fails on the time limit instead of holding the run. Left out: the tests of what a
# survey leaves behind under an open-file limit, random kills and readers beside it, which test
# processes and files, not arithmetic (the emulator holds descriptors of its own, and at its
# speed the kills land on its start-up instead of the run); the ten-million-line reading and the
# cluster recipe, which test throughput and a scheduler; a fork after threads ran, which the
# emulator itself does not survive (its own assertion, in qemu's plugin and CPU loops); and the
# simulations of a search's or a significance's behaviour over many series, whose arithmetic
# the exactness tests here already cover and which take most of the emulated time.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 "${selection[@]}" \
    -E '^(Resume|Catalogue|RedNoise|ImportStress)\.|^BatchClusterRecipe|^Parallel\.KeptThreadsServeLaterRegionsAndAForkedChild$|^BatchSummary\.AnOpenFileLimit|^BoxLeastSquares\.(FindsATessLike|TwoPlanets)|^Bootstrap\.(KeepsEachValueWithItsError|SameShareOnAnyNumberOfThreads)|^Prewhitening\.SignalToNoiseDoesNotDependOnTheGridDensity|^Multiband\.SharedPeriodFound'

