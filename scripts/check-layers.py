#!/usr/bin/python3
"""Fails when a source file includes a header of a layer above its own, or when a layer below
the window includes Qt. The layers and what each may include are listed once, here.

Usage: scripts/check-layers.py [ROOT]   (default: the checkout this script is in)
"""
import pathlib
import re
import sys

CORE = {"numtext", "model"}
# Each layer with the layers its files may include besides its own.
MAY_INCLUDE = {
    "numtext": set(),
    "model": set(),
    # The shared arithmetic of the engines, below every one of them.
    "numeric": set(),
    "nufft": {"model", "numeric"},
    "import": CORE,
    "analysis": CORE | {"numeric", "nufft"},
    "output": CORE,
    "periodogram": CORE | {"numeric", "nufft", "analysis"},
    "batch": CORE | {"numeric", "nufft", "import", "analysis", "output", "periodogram"},
    "ui": CORE | {"numeric", "nufft", "import", "analysis", "output"},
    "app": CORE | {"numeric", "nufft", "import", "analysis", "output", "periodogram", "batch", "ui"},
    # The Python module binds the batch tool's chain and its typed calls, never the window nor
    # the steps beneath them.
    "python": CORE | {"numeric", "nufft", "import", "output", "periodogram", "batch"},
}
# Where the window's toolkit may be used.
QT_ALLOWED = {"ui", "app"}
# Test and benchmark folders belong to the layer they exercise; the whole chain counts as batch.
FOLDER_LAYER = {"stress": "batch", "fuzz": "batch", "support": "model"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Z]\w*|Qt\w*/|qt\w*\.h$)")


def layer_of(path: pathlib.Path, root: pathlib.Path) -> str | None:
    parts = path.relative_to(root).parts
    if len(parts) < 3 or parts[0] not in {"src", "tests", "bench"}:
        return None
    folder = parts[1]
    if folder in MAY_INCLUDE:
        return folder
    return FOLDER_LAYER.get(folder)


def check(root: pathlib.Path) -> list[str]:
    problems = []
    for path in sorted(root.glob("*/**/*")):
        if path.suffix not in {".h", ".cpp", ".in"} or "build" in path.relative_to(root).parts[0]:
            continue
        layer = layer_of(path, root)
        if layer is None:
            continue
        allowed = MAY_INCLUDE[layer] | {layer}
        # Tests and benchmarks also reach their shared helpers.
        if path.relative_to(root).parts[0] == "tests":
            allowed = allowed | {"support"}
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, header = match.groups()
            where = f"{path.relative_to(root)}:{number}"
            if bracket == "<":
                if QT_HEADER.match(header) and layer not in QT_ALLOWED:
                    problems.append(f"{where}: the {layer} layer includes Qt's <{header}>")
                continue
            first = header.split("/")[0]
            if "/" in header and first in MAY_INCLUDE | {"support": None} and first not in allowed:
                problems.append(f'{where}: the {layer} layer includes "{header}" from {first}')
    return problems


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layering", file=sys.stderr)
        return 1
    print("check-layers: every include follows the layering")
    return 0


if __name__ == "__main__":
    sys.exit(main())
