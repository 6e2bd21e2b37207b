#!/usr/bin/python3
"""Times the generalized Lomb-Scargle on one core against astropy's LombScargle(...).power(f,
method='fast') on the same series, grid and core, and measures both against the direct sum in
extended precision at a sample of the grid's frequencies. Ratios side by side in one run. Each
side takes the periodogram REPEATS times in one process: the first call is a fresh process's,
the median one a warm process's (a survey's, whose memory is already its own); both are shown.

Usage: bench/lomb-scargle-vs-astropy.py [HELPER [POINTS [FREQUENCIES [REPEATS]]]]
HELPER defaults to build/tests/periodogram/lomb-scargle-power; 10^6 points, 10^5 frequencies.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from astropy.timeseries import LombScargle

helper = sys.argv[1] if len(sys.argv) > 1 else "build/tests/periodogram/lomb-scargle-power"
points = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
count = int(sys.argv[3]) if len(sys.argv) > 3 else 100_000
repeats = int(sys.argv[4]) if len(sys.argv) > 4 else 5
CHECKED = 64

rng = np.random.default_rng(3)
t = np.cumsum(rng.exponential(0.01, points))
y = 0.3 * np.sin(2 * np.pi * t / 3.3) + rng.normal(0, 1, points)
baseline = t[-1] - t[0]
step = 1 / (5 * baseline)
first = step / 2
frequencies = first + step * np.arange(count)


def literal_power(f):
    """Zechmeister & Kürster term by term in numpy's long double."""
    tl, yl = t.astype(np.longdouble), y.astype(np.longdouble)
    tl = tl - (tl.min() + tl.max()) / 2
    w = np.longdouble(1) / points
    omega = 2 * np.pi * np.longdouble(f)
    c, s = np.cos(omega * tl), np.sin(omega * tl)
    Y, C, S = w * yl.sum(), w * c.sum(), w * s.sum()
    YY = w * (yl * yl).sum() - Y * Y
    YC, YS = w * (yl * c).sum() - Y * C, w * (yl * s).sum() - Y * S
    CC, SS, CS = w * (c * c).sum() - C * C, w * (s * s).sum() - S * S, w * (c * s).sum() - C * S
    D = CC * SS - CS * CS
    return (SS * YC * YC + CC * YS * YS - 2 * CS * YC * YS) / (YY * D)


os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[0]})
with tempfile.TemporaryDirectory() as scratch:
    data = os.path.join(scratch, "series.txt")
    np.savetxt(data, np.column_stack([t, y]), fmt="%.17g")
    run = subprocess.run([helper, data, f"even:{first!r}:{step!r}:{count}", "1", str(repeats)], check=True,
                         capture_output=True, text=True)
    ours_seconds = [float(s) for s in run.stderr.split()]
    ours = np.array([float(line.split()[1]) for line in run.stdout.splitlines()])

theirs_seconds = []
for _ in range(repeats):
    start = time.perf_counter()
    theirs = LombScargle(t, y).power(frequencies, method="fast")
    theirs_seconds.append(time.perf_counter() - start)

best = int(np.argmax(ours))
checked = np.unique(np.concatenate([np.linspace(0, count - 1, CHECKED).astype(int), [best]]))
direct = np.array([literal_power(frequencies[k]) for k in checked], dtype=np.float64)
scale = direct.max()
ours_error = np.max(np.abs(ours[checked] - direct)) / scale
theirs_error = np.max(np.abs(theirs[checked] - direct)) / scale

print(f"{points} points x {count} frequencies, one core; errors at {checked.size} frequencies "
      "against the extended direct sum, relative to the largest power there")
print(f"{'':28s} {'first s':>10s} {'median s':>10s} {'max |dP|/P':>12s}")
print(f"{'zeltrovan (transform)':28s} {ours_seconds[0]:10.3f} {np.median(ours_seconds):10.3f} {ours_error:12.2e}")
print(f"{'astropy fast':28s} {theirs_seconds[0]:10.3f} {np.median(theirs_seconds):10.3f} {theirs_error:12.2e}")
print(f"speed-up first {theirs_seconds[0] / ours_seconds[0]:.1f}x, "
      f"median {np.median(theirs_seconds) / np.median(ours_seconds):.1f}x; "
      f"accuracy {theirs_error / max(ours_error, 1e-300):.1e}x")
