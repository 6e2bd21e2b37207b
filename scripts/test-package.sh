#!/usr/bin/env bash
# Builds the Debian packages (scripts/build-deb.sh), unpacks them into scratch roots and checks
# them as a user would meet them: the installed programs run from a folder of their own, with
# nothing pointing into the source or build tree; the example chain gives its known spectrum;
# the desktop entry, the metadata, the icons and the manual pages pass their validators;
# zeltrovan-batch needs no Qt; python3-zeltrovan alone gives `import zeltrovan`; lintian finds
# no error in any of them but the two about a Maintainer field without an address, set aside
# (and said) while the field has none. `--deb FILE...` checks packages built before instead of
# building them.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"

if [[ "${1:-}" == --deb ]]; then
    shift
    debs=()
    for file in "$@"; do
        debs+=("$(realpath "$file")")
    done
else
    mapfile -t debs < <(scripts/build-deb.sh)
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
declare -A deb_of
for deb in "${debs[@]}"; do
    deb_of["$(dpkg-deb --field "$deb" Package)"]="$deb"
done
for package in zeltrovan zeltrovan-batch python3-zeltrovan; do
    [[ -n "${deb_of[$package]:-}" ]] || { echo "FAIL: no package $package among ${debs[*]}" >&2; exit 1; }
done
field() { dpkg-deb --field "${deb_of[$1]}" "$2"; }

# The window and zeltrovan-batch installed together; the module alone, in a root of its own.
root="$work/root"
dpkg -x "${deb_of[zeltrovan]}" "$root"
dpkg -x "${deb_of[zeltrovan-batch]}" "$root"
python_root="$work/python-root"
dpkg -x "${deb_of[python3-zeltrovan]}" "$python_root"
# No file belongs to two packages.
if clashes="$(for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '$6 !~ /\/$/ { print $6 }'; done | sort | uniq -d)" &&
    [[ -n "$clashes" ]]; then
    fail "files in two packages: $clashes"
fi

app_id="$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$root"/usr/share/metainfo/*.metainfo.xml)"
desktop="$root/usr/share/applications/$app_id.desktop"
doc="$root/usr/share/doc/zeltrovan"
example="$root/usr/share/doc/zeltrovan-batch/examples/sine-period-1.txt"

# The packages: a version from the project with a changelog entry of its own, and
# dependencies computed from the programs.
project_version="$(sed -n 's/^project(zeltrovan .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)"
for package in "${!deb_of[@]}"; do
    [[ "$(field "$package" Version)" == "$project_version" ]] ||
        fail "$package's version $(field "$package" Version), project $project_version"
done
zcat "$doc/changelog.gz" >"$work/changelog"
changelog_version="$(dpkg-parsechangelog -l "$work/changelog" -S Version)"
[[ "$changelog_version" == "$project_version" ]] ||
    fail "the changelog's last entry is $changelog_version, the project is at $project_version"
# The transform under the Lomb–Scargle links FFTW: shlibdeps must find it for both packages
# that run the periodogram.
for needed in "zeltrovan libc6 libstdc++6 libqt6widgets6" \
    "zeltrovan-batch libc6 libstdc++6 libsleef3 libfftw3-double3" \
    "python3-zeltrovan libc6 libstdc++6 python3-numpy python3 libfftw3-double3"; do
    read -r package libraries <<<"$needed"
    for library in $libraries; do
        field "$package" Depends | tr ',' '\n' | awk '{ print $1 }' | grep -qxF "$library" ||
            fail "$package's Depends lacks $library: $(field "$package" Depends)"
    done
done
# The module's optional companions: pandas recommended, Dask and tqdm suggested.
for needed in "Recommends python3-pandas" "Suggests python3-distributed" "Suggests python3-tqdm"; do
    read -r relation package <<<"$needed"
    field python3-zeltrovan "$relation" | tr ',' '\n' | awk '{ print $1 }' | grep -qxF "$package" ||
        fail "python3-zeltrovan's $relation lacks $package: $(field python3-zeltrovan "$relation")"
done
# The manual pages' examples name files the package that holds the page installs.
for page in zeltrovan zeltrovan-batch; do
    for named in $(zcat "$root/usr/share/man/man1/$page.1.gz" | grep -o '/usr/share/doc/[^ ]*' | sed 's/\\-/-/g' | sort -u); do
        dpkg-deb -c "${deb_of[$page]}" | awk '{ print $6 }' | grep -qxF ".$named" ||
            fail "$page.1 names $named, which the $page package does not install"
    done
done
# A compute node installs zeltrovan-batch without the window's toolkit.
if grep -qiE 'qt|libx|libgl' <<<"$(field zeltrovan-batch Depends)"; then
    fail "zeltrovan-batch depends on a display library: $(field zeltrovan-batch Depends)"
fi

for file in usr/bin/zeltrovan usr/bin/zeltrovan-batch \
    "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "usr/share/icons/hicolor/48x48/apps/$app_id.png" "usr/share/icons/hicolor/256x256/apps/$app_id.png" \
    usr/share/man/man1/zeltrovan.1.gz usr/share/man/man1/zeltrovan-batch.1.gz \
    usr/share/doc/zeltrovan/README.md usr/share/doc/zeltrovan/docs/screenshot.png \
    usr/share/doc/zeltrovan/examples/sine-period-1.txt usr/share/doc/zeltrovan-batch/examples/sine-period-1.txt; do
    [[ -f "$root/$file" ]] || fail "the packages lack $file"
done
for package in zeltrovan zeltrovan-batch; do
    for file in copyright changelog.gz; do
        [[ -f "$root/usr/share/doc/$package/$file" ]] || fail "$package lacks usr/share/doc/$package/$file"
    done
done
module="$python_root/usr/lib/python3/dist-packages/zeltrovan"
for file in "$module/__init__.py" "$module/__init__.pyi" "$module/py.typed" "$module/dask.py" \
    "$module/_inputs.py" "$module/_periodogram.py" "$module/_tables.py" \
    "$python_root/usr/share/doc/python3-zeltrovan/copyright" "$python_root/usr/share/doc/python3-zeltrovan/changelog.gz"; do
    [[ -f "$file" ]] || fail "python3-zeltrovan lacks ${file#"$python_root"/}"
done
for size in 48 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" | grep -q "PNG image data, $size x $size" ||
        fail "the ${size}x${size} icon is not a $size pixel PNG"
done
scripts/render-icons.sh --check || fail "the PNG icons are older than their drawing"

# Nothing installed may lean on the trees it was made in.
if leaks="$(grep -rlF -e "$repo" "$root" "$python_root")"; then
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
# The module from its package alone, for Debian's interpreter: the example's spectrum, as the
# installed zeltrovan-batch gives it.
PYTHONPATH="$python_root/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import sys, zeltrovan
assert zeltrovan.__file__.startswith(sys.argv[1]), zeltrovan.__file__
r = zeltrovan.read(sys.argv[2])
s = zeltrovan.spectrum(r.t, r.y, period="1.00")
print("\n".join(f"{p!r}\t{a!r}" for p, a in zip(s.period, s.amplitude)))
' "$python_root" "$example" >"$work/python-spectrum" 2>"$work/python-messages" ||
    fail "the installed module did not run the example: $(cat "$work/python-messages")"
"$batch" --stage spectrum --period 1.00 "$example" 2>/dev/null |
    awk -F'\t' '{ printf "%.17g\t%.17g\n", $1, $2 }' >"$work/batch-spectrum"
awk -F'\t' '{ printf "%.17g\t%.17g\n", $1, $2 }' "$work/python-spectrum" | cmp -s - "$work/batch-spectrum" ||
    fail "the installed module's spectrum differs from zeltrovan-batch's"
cd "$repo"

# cmake --install honours another prefix and DESTDIR, from the tree the package came from.
deb="${deb_of[zeltrovan-batch]}"
if [[ -f "$(dirname "$deb")/CMakeCache.txt" ]]; then
    DESTDIR="$work/stage" cmake --install "$(dirname "$deb")" --prefix /opt/zeltrovan >/dev/null
    PYTHONPATH="$work/stage/opt/zeltrovan/lib/python3/dist-packages" /usr/bin/python3 -c 'import zeltrovan' ||
        fail "the module installed under DESTDIR with prefix /opt/zeltrovan does not import"
    "$work/stage/opt/zeltrovan/bin/zeltrovan-batch" --stage import \
        "$work/stage/opt/zeltrovan/share/doc/zeltrovan-batch/examples/sine-period-1.txt" >/dev/null ||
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
if [[ "$(field zeltrovan Maintainer)" != *"<"*">"* ]]; then
    suppress=(--suppress-tags malformed-contact,bogus-mail-host-in-debian-changelog)
    echo "note: lintian's address tags are suppressed: the Maintainer field '$(field zeltrovan Maintainer)' has no address"
fi
for deb in "${debs[@]}"; do
    lintian_status=0
    lintian "${suppress[@]}" "$deb" >"$work/lintian" 2>"$work/lintian-run" || lintian_status=$?
    cat "$work/lintian"
    if ((lintian_status > 1)); then
        fail "lintian could not check $deb: $(cat "$work/lintian-run")"
    elif grep -q '^E:' "$work/lintian"; then
        fail "lintian found errors in $deb"
    fi
done

if ((failures)); then
    echo "$failures check(s) failed on ${debs[*]}" >&2
    exit 1
fi
echo "package checks passed: ${debs[*]}"
