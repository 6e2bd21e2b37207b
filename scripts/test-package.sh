#!/usr/bin/env bash
# Builds the Debian package (scripts/build-deb.sh), unpacks it into a scratch root and checks it
# as a user would meet it: the installed programs run from a folder of their own, with nothing
# pointing into the source or build tree; the example chain gives its known spectrum; the
# desktop entry, the metadata, the icons and the manual pages pass their validators; lintian
# finds no error. `--deb FILE` checks a package built before instead of building one.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"

if [[ "${1:-}" == --deb ]]; then
    deb="$(realpath "$2")"
else
    deb="$(scripts/build-deb.sh)"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg -x "$deb" "$root"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
field() { dpkg-deb --field "$deb" "$1"; }

app_id="$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$root"/usr/share/metainfo/*.metainfo.xml)"
desktop="$root/usr/share/applications/$app_id.desktop"
doc="$root/usr/share/doc/zeltrovan"
example="$doc/examples/sine-period-1.txt"

# The package: its name, a version from the project with a changelog entry of its own, and
# dependencies computed from the programs.
project_version="$(sed -n 's/^project(zeltrovan .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)"
[[ "$(field Package)" == zeltrovan ]] || fail "package name is '$(field Package)'"
[[ "$(field Version)" == "$project_version" ]] || fail "package version $(field Version), project $project_version"
zcat "$doc/changelog.gz" >"$work/changelog"
changelog_version="$(dpkg-parsechangelog -l "$work/changelog" -S Version)"
[[ "$changelog_version" == "$project_version" ]] ||
    fail "the changelog's last entry is $changelog_version, the project is at $project_version"
for library in libc6 libstdc++6 libqt6widgets6; do
    grep -q "\b$library\b" <<<"$(field Depends)" || fail "Depends lacks $library: $(field Depends)"
done

for file in usr/bin/zeltrovan usr/bin/zeltrovan-batch \
    "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "usr/share/icons/hicolor/48x48/apps/$app_id.png" "usr/share/icons/hicolor/256x256/apps/$app_id.png" \
    usr/share/man/man1/zeltrovan.1.gz usr/share/man/man1/zeltrovan-batch.1.gz \
    usr/share/doc/zeltrovan/README.md usr/share/doc/zeltrovan/copyright \
    usr/share/doc/zeltrovan/changelog.gz usr/share/doc/zeltrovan/docs/screenshot.png \
    usr/share/doc/zeltrovan/examples/sine-period-1.txt; do
    [[ -f "$root/$file" ]] || fail "the package lacks $file"
done
for size in 48 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" | grep -q "PNG image data, $size x $size" ||
        fail "the ${size}x${size} icon is not a $size pixel PNG"
done
scripts/render-icons.sh --check || fail "the PNG icons are older than their drawing"

# Nothing installed may lean on the trees it was made in.
if leaks="$(grep -rlF -e "$repo" "$root")"; then
    fail "installed files name the build or source tree: $leaks"
fi

# The installed programs, started from an unrelated folder.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
batch="$root/usr/bin/zeltrovan-batch"
"$batch" --help >"$work/help" || fail "zeltrovan-batch --help failed"
head -1 "$work/help" | grep -q '^Usage: zeltrovan-batch' || fail "zeltrovan-batch --help does not start with its usage"
if "$batch" --stage spectrum --period 1.00 "$example" >"$work/spectrum" 2>"$work/messages"; then
    # 21 bars; the highest stands at the example's period with amplitude about 1.
    awk -F'\t' 'NF != 2 { bad = 1 } $2 > best { best = $2; at = $1 }
        END { exit !(!bad && NR == 21 && at > 0.999 && at < 1.001 && best > 0.8 && best < 1.2) }' \
        "$work/spectrum" || fail "the example's spectrum is not 21 bars peaking at 1.00: $(tr '\n' ' ' <"$work/spectrum")"
    grep -qx 'Убрано точек: 12' "$work/messages" || fail "the example chain said: $(cat "$work/messages")"
else
    fail "the example chain failed: $(cat "$work/messages")"
fi
# The window starts, with a file named for the open dialog or a missing one, and keeps running
# until it is stopped.
for offered in "$example" "$work/no/such/file.txt"; do
    status=0
    QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/zeltrovan" "$offered" >"$work/window" 2>&1 || status=$?
    [[ $status -eq 124 ]] || fail "zeltrovan $offered ended with status $status: $(cat "$work/window")"
done
cd "$repo"

# cmake --install honours another prefix and DESTDIR, from the tree the package came from.
if [[ -f "$(dirname "$deb")/CMakeCache.txt" ]]; then
    DESTDIR="$work/stage" cmake --install "$(dirname "$deb")" --prefix /opt/zeltrovan >/dev/null
    "$work/stage/opt/zeltrovan/bin/zeltrovan-batch" --stage import \
        "$work/stage/opt/zeltrovan/share/doc/zeltrovan/examples/sine-period-1.txt" >/dev/null ||
        fail "zeltrovan-batch installed under DESTDIR with prefix /opt/zeltrovan did not run the example"
    [[ -z "$(find "$work/stage" -mindepth 1 -maxdepth 1 ! -name opt)" ]] ||
        fail "cmake --install wrote outside DESTDIR/opt/zeltrovan"
fi

# The desktop entry starts an installed program and names an installed icon.
exec_program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[[ -x "$root/usr/bin/$exec_program" ]] || fail "the desktop entry starts '$exec_program', which is not installed"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
[[ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ]] || fail "the desktop entry's icon '$icon' is not installed"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# A reverse-domain id needs a domain, which the project has not: without one the id's
# warning is shown as a note, every other finding still fails.
appstream=(--no-net)
[[ "$app_id" == *.*.* ]] || appstream+=(--override=cid-desktopapp-is-not-rdns=info)
appstreamcli validate "${appstream[@]}" "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
appstreamcli validate-tree "${appstream[@]}" "$root" || fail "appstreamcli validate-tree"

# The manual pages format without complaint, and zeltrovan-batch's names every option of --help.
for page in "$root"/usr/share/man/man1/*.1.gz; do
    complaints="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    [[ -z "$complaints" ]] || fail "$(basename "$page"): $complaints"
done
batch_page="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man1/zeltrovan-batch.1.gz" 2>/dev/null)"
for option in $(grep -oE '(^|[[:space:]])--[a-z][a-z-]*' "$work/help" | tr -d ' \t' | sort -u); do
    grep -qF -- "$option" <<<"$batch_page" || fail "zeltrovan-batch.1 does not name $option"
done
# Its METHOD section, and README's cluster recipes line for line as README prints them.
grep -qx 'METHOD' <<<"$batch_page" || fail "zeltrovan-batch.1 has no METHOD section"
recipes="$(awk '/^\*\*Across machines\.\*\*/ { inside = 1 } inside && /^## / { exit }
                inside && /^```/ { block = !block && $0 == "```sh"; next } inside && block' README.md)"
[[ -n "$recipes" ]] || fail "README has no recipe under Across machines"
while IFS= read -r line; do
    grep -qF -- "$line" <<<"$batch_page" || fail "zeltrovan-batch.1 lacks README's recipe line: $line"
done <<<"$recipes"

# lintian: no error. A Maintainer field without an address (the project has none to give) is
# an error to lintian in the field and in the changelog's signature; those two stand aside
# until the field holds an address.
suppress=()
if [[ "$(field Maintainer)" != *"<"*">"* ]]; then
    suppress=(--suppress-tags malformed-contact,bogus-mail-host-in-debian-changelog)
    echo "note: lintian's address tags are suppressed: the Maintainer field '$(field Maintainer)' has no address"
fi
lintian_status=0
lintian "${suppress[@]}" "$deb" >"$work/lintian" 2>"$work/lintian-run" || lintian_status=$?
cat "$work/lintian"
if ((lintian_status > 1)); then
    fail "lintian could not check the package: $(cat "$work/lintian-run")"
elif grep -q '^E:' "$work/lintian"; then
    fail "lintian found errors"
fi

if ((failures)); then
    echo "$failures check(s) failed on $deb" >&2
    exit 1
fi
echo "package checks passed: $deb"
