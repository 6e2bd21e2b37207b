#!/usr/bin/python3
"""Reads the example file through the zeltrovan module and draws the function, the residuals
the scans correlate and the spectrum: the 21 bars around the central period over a wide scan.

usage: examples/periodogram.py [DATA_FILE [PICTURE]]
(default: examples/sine-period-1.txt beside this script, and docs/periodogram.png)
"""
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import zeltrovan  # noqa: E402

here = pathlib.Path(__file__).resolve().parent
data = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here / "sine-period-1.txt"
picture = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else here.parent / "docs/periodogram.png"

function = zeltrovan.read(data)
residuals = zeltrovan.offset(function.t, function.y)
bars = zeltrovan.spectrum(function.t, function.y, period=1.0)
wide = zeltrovan.scan(function.t, function.y, grid=(0.7, 1.4, 2000))

figure, (top, middle, bottom) = plt.subplots(3, 1, figsize=(8, 8), constrained_layout=True)
top.plot(function.t, function.y, lw=0.6, color="tab:red")
top.set(title=f"{data.name}: {len(function)} points", xlabel="time", ylabel="value")
middle.plot(residuals.t, residuals.y, lw=0.4, color="tab:green")
middle.set(title=f"derivative less its mean, {residuals.removed} outliers removed", xlabel="time",
           ylabel="residual")
bottom.plot(wide.period, wide.amplitude, lw=0.8, color="0.6", label="wide scan, 2000 periods")
bottom.bar(bars.period, bars.amplitude, width=0.015, color="tab:red", label="21 periods around 1.00")
bottom.set(title=f"spectrum: best period {bars.best_period:.3f}, amplitude {bars.best_amplitude:.3f}",
           xlabel="trial period", ylabel="amplitude")
bottom.legend()
picture.parent.mkdir(parents=True, exist_ok=True)
figure.savefig(picture, dpi=100)
print(picture)
