#!/usr/bin/env bash
# Renders the icon's PNG sizes from its drawing; run after editing packaging/icons/zeltrovan.svg
# and commit the result (the window compiles the PNGs in as its fallback icon).
# With --check, renders into a scratch folder and fails when a committed PNG is out of date.
set -euo pipefail
icons="$(cd "$(dirname "$0")/../packaging/icons" && pwd)"
out="$icons"
if [[ "${1:-}" == --check ]]; then
    out="$(mktemp -d)"
    trap 'rm -rf "$out"' EXIT
fi
for size in 48 256; do
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$out/zeltrovan-$size.png" "$icons/zeltrovan.svg"
    if [[ "$out" != "$icons" ]] && ! cmp -s "$out/zeltrovan-$size.png" "$icons/zeltrovan-$size.png"; then
        echo "packaging/icons/zeltrovan-$size.png is older than zeltrovan.svg: run scripts/render-icons.sh" >&2
        exit 1
    fi
done
