#!/usr/bin/python3
"""Times the box least-squares search on one core against astropy's BoxLeastSquares(...).power(
method='fast') on the same series, periods, durations and oversampling, ratios side by side in
one run, and measures both against astropy's reference (method='slow') at a sample of the
periods and the best of each: the largest relative difference of the power, and the best
period, duration, epoch and depth of each against the reference's at that period.

Usage: bench/bls-vs-astropy.py [HELPER [POINTS [PERIODS]]]
HELPER defaults to build/tests/periodogram/box-least-squares; 10^5 points, 10^4 periods, 5
durations from 0.05 to 0.2 days over 90 days.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from astropy.timeseries import BoxLeastSquares

helper = sys.argv[1] if len(sys.argv) > 1 else "build/tests/periodogram/box-least-squares"
points = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
count = int(sys.argv[3]) if len(sys.argv) > 3 else 10_000
CHECKED = 8

rng = np.random.default_rng(5)
t = np.sort(rng.uniform(0, 90, points))
y = 1 + rng.normal(0, 1e-3, points)
y[np.abs((t - 1.1 + 2.2) % 4.4 - 2.2) < 0.06] -= 2e-3
durations = np.geomspace(0.05, 0.2, 5)
periods = np.sort(1 / np.linspace(1 / 20, 1 / 1, count))[::-1]

with tempfile.TemporaryDirectory() as scratch:
    data = os.path.join(scratch, "series.txt")
    listed = os.path.join(scratch, "periods.txt")
    np.savetxt(data, np.column_stack([t, y]), fmt="%.17g")
    np.savetxt(listed, periods, fmt="%.17g")
    run = subprocess.run([helper, data, listed, ",".join(map(repr, durations)), "10", "likelihood", "1",
                          "search"], check=True, capture_output=True, text=True)
    ours_seconds = float(run.stderr.split()[0])
    lines = run.stdout.splitlines()
    ours = np.loadtxt(lines[:-1], ndmin=2)
    best = int(lines[-1])

model = BoxLeastSquares(t, y)
start = time.perf_counter()
fast = model.power(periods, durations, method="fast", oversample=10)
fast_seconds = time.perf_counter() - start

sample = np.linspace(0, count - 1, CHECKED).astype(int)
sample = np.unique(np.append(sample, [best, int(np.argmax(fast.power))]))
slow = model.power(periods[sample], durations, method="slow", oversample=10)


def worst(power):
    return float(np.max(np.abs(power - slow.power) / slow.power))


print(f"{points} points x {count} periods x {durations.size} durations, one core")
print(f"box-least-squares        {ours_seconds:9.3f} s   power off the reference by {worst(ours[sample, 1]):.2g}")
print(f"astropy method='fast'    {fast_seconds:9.3f} s   power off the reference by {worst(fast.power[sample]):.2g}")
print(f"ratio (astropy / ours)   {fast_seconds / ours_seconds:9.2f}")
print(f"best period: ours {ours[best, 0]:.6f}, astropy fast {periods[np.argmax(fast.power)]:.6f}")
at = int(np.searchsorted(sample, best))
print(f"ours at the best against the reference: duration {ours[best, 4]:.6g} / {slow.duration[at]:.6g}, "
      f"transit time {ours[best, 5]:.9g} / {slow.transit_time[at]:.9g}, depth {ours[best, 2]:.9g} / "
      f"{slow.depth[at]:.9g}")
