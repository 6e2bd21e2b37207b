#!/usr/bin/env bash
# Installs the module with pip into a fresh virtual environment (python3 -m venv
# --system-site-packages, so numpy, pandas, dask and pytest come from Debian) and runs the
# module's pytest suite and the stubs' mypy check with that environment's interpreter, from a
# folder outside the source tree. Nothing is downloaded: --no-index, and the build tools are
# Debian's. The extension comes from BUILD_DIR's tree (configured with
# -DZELTROVAN_BUILD_PYTHON=ON), as pip would build it with ZELTROVAN_BUILD_DIR set.
# Usage: scripts/test-venv.sh [BUILD_DIR]   (default: build)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$repo/build}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 -m venv --system-site-packages "$work/venv"
python="$work/venv/bin/python"
ZELTROVAN_BUILD_DIR="$build" "$python" -m pip install --quiet --no-index --no-build-isolation "$repo"
cd "$work"
"$python" -c '
import sys, zeltrovan, zeltrovan.dask
assert zeltrovan.__file__.startswith(sys.prefix), zeltrovan.__file__
' || { echo "FAIL: the venv does not import its own zeltrovan" >&2; exit 1; }
"$python" -m mypy --strict --cache-dir=/dev/null "$repo/examples/survey.py"
ZELTROVAN_BATCH="$build/src/app/zeltrovan-batch" ZELTROVAN_FIXTURES="$repo/tests/batch/fixtures" PYTHONDONTWRITEBYTECODE=1 \
    "$python" -m pytest -q -p no:cacheprovider "$repo/tests/python"
