#!/usr/bin/env bash
# Builds the Debian package in build-deb/ and prints its path. The tree is configured for the
# prefix the package installs to, so the paths written into the manual pages are the
# installed ones. JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
# Debian's own compiler and linker flags, with every hardening feature.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DZELTROVAN_BUILD_TESTS=OFF -DZELTROVAN_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build build-deb -j "${JOBS:-$(nproc)}" >&2
rm -f build-deb/zeltrovan_*.deb
(cd build-deb && cpack -G DEB >&2)
ls "$PWD"/build-deb/zeltrovan_*.deb
