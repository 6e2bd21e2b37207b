#!/usr/bin/env bash
# Builds the Debian packages in build-deb/ (zeltrovan, zeltrovan-batch, python3-zeltrovan) and
# prints their paths, one a line. The tree is configured for the prefix the packages install
# to, so the paths written into the manual pages are the installed ones. JOBS sets the build's
# parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
# Debian's own compiler and linker flags, with every hardening feature.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DZELTROVAN_BUILD_TESTS=OFF -DZELTROVAN_BUILD_BENCHMARKS=OFF -DZELTROVAN_BUILD_PYTHON=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build build-deb -j "${JOBS:-$(nproc)}" >&2
rm -f build-deb/*.deb
(cd build-deb && cpack -G DEB >&2)
ls "$PWD"/build-deb/*.deb
