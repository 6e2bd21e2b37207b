#!/usr/bin/env bash
# Runs the analysis chain on the example file in the window under a virtual display and saves
# the window's picture as docs/screenshot.png.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target zeltrovan_screenshot
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x1024x24" "$build"/tests/ui/zeltrovan_screenshot examples/sine-period-1.txt docs/screenshot.png
