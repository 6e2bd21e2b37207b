#!/usr/bin/python3
"""Reads the example file through the zeltrovan module, finds its period with the Lomb-Scargle of
three harmonics and draws the points folded at it with the fitted shape: a phase diagram.

usage: examples/folded.py [DATA_FILE [PICTURE]]
(default: examples/sine-period-1.txt beside this script, and docs/folded.png)
"""
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import zeltrovan  # noqa: E402

here = pathlib.Path(__file__).resolve().parent
data = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here / "sine-period-1.txt"
picture = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else here.parent / "docs/folded.png"

# Periods from 0.5 to 2: the readings are even, 0.05 apart, and beyond their Nyquist frequency
# every shape has aliases as good as itself.
grid = (0.5, 2.0, 3000)
function = zeltrovan.read(data)
row = zeltrovan.summary(data, method="lomb-scargle", terms=3, grid=grid)
folded = zeltrovan.fold(function.t, function.y, terms=3, grid=grid)

figure, axes = plt.subplots(figsize=(8, 4), constrained_layout=True)
# Two cycles, so a shape that crosses phase 0 shows whole.
for shift in (0, 1):
    axes.plot(folded.phase + shift, folded.value, ".", ms=2, color="tab:red", label=None if shift else "points")
    axes.plot(folded.phase + shift, folded.model, lw=1.2, color="black", label=None if shift else "three harmonics")
axes.set(title=f"{data.name} folded at {row['fit_period']:.5f}, peak to peak {row['peak_to_peak']:.3f}",
         xlabel="phase", ylabel="value")
axes.legend()
picture.parent.mkdir(parents=True, exist_ok=True)
figure.savefig(picture, dpi=100)
print(picture)
