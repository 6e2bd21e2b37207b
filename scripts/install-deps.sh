#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, when any is missing.
# Packages named as arguments are installed instead of that list; one of another architecture
# (name:arm64) adds that architecture first. Installing needs root; run as another user, it
# names what is missing and stops.
# Usage: scripts/install-deps.sh [PACKAGE...]
set -euo pipefail
packages=(
    cmake ninja-build g++ clang clang-format libclang-rt-14-dev git python3
    qt6-base-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libsleef-dev libfftw3-dev zlib1g-dev libcfitsio-dev libsqlite3-dev
    xvfb xauth fonts-dejavu-core openbox xdotool x11-utils
    qt6-translations-l10n
    parallel slurm-wlm munge openssh-server openssh-client strace time
    help2man man-db dpkg-dev file librsvg2-bin desktop-file-utils appstream lintian
    python3-numpy python3-dev pybind11-dev python3-pytest python3-distributed python3-matplotlib
    python3-astropy python3-statsmodels python3-pandas python3-tqdm python3-mypy python3-venv python3-setuptools
)
if (($#)); then
    packages=("$@")
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    if ((EUID != 0)); then
        echo "$0: these Debian packages are missing and installing them needs root:" >&2
        echo "    ${missing[*]}" >&2
        echo "run $0 as root (sudo $0), or have them installed: apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    for p in "${missing[@]}"; do
        if [[ $p == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${p#*:}"; then
            dpkg --add-architecture "${p#*:}"
        fi
    done
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
