#!/usr/bin/python3
"""Times the Lomb-Scargle of several harmonics on one core against astropy's
LombScargle(t, y, nterms=K).power(f, method='fastchi2') on the same series, grid and core, and
measures both against the fit's normal equations summed term by term in numpy's long double at
a sample of the grid's frequencies (the best peak among them). Ratios side by side in one run.

Usage: bench/harmonics-vs-astropy.py [HELPER [POINTS [FREQUENCIES [TERMS]]]]
HELPER defaults to build/tests/periodogram/lomb-scargle-power; 10^5 points, 10^4 frequencies,
3 terms.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from astropy.timeseries import LombScargle

helper = sys.argv[1] if len(sys.argv) > 1 else "build/tests/periodogram/lomb-scargle-power"
points = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
count = int(sys.argv[3]) if len(sys.argv) > 3 else 10_000
terms = int(sys.argv[4]) if len(sys.argv) > 4 else 3
CHECKED = 32

rng = np.random.default_rng(4)
t = np.cumsum(rng.exponential(0.01, points))
phase = 2 * np.pi * t / 3.3
y = 0.3 * np.sin(phase) + 0.15 * np.sin(2 * phase + 1) + rng.normal(0, 1, points)
baseline = t[-1] - t[0]
step = 1 / (5 * baseline)
# From the span's frequency up: longer periods make the harmonics' columns close to dependent,
# where astropy's double-precision normal equations, not its speed, would be measured.
first = 1 / baseline
frequencies = first + step * np.arange(count)


def literal_power(f):
    """The K-harmonic fit's power from its normal equations, every sum term by term in long
    double, the columns about their means."""
    tl, yl = t.astype(np.longdouble), y.astype(np.longdouble)
    tl = tl - (tl.min() + tl.max()) / 2
    angles = 2 * np.pi * np.longdouble(f) * np.outer(tl, np.arange(1, terms + 1))
    columns = np.concatenate([np.cos(angles), np.sin(angles)], axis=1)
    columns -= columns.mean(axis=0)
    centred = yl - yl.mean()
    normal = columns.T @ columns
    rhs = columns.T @ centred
    # Gaussian elimination in long double (numpy's solvers take doubles).
    n = normal.shape[0]
    a = np.concatenate([normal, rhs[:, None]], axis=1)
    for i in range(n):
        a[i] /= a[i, i]
        for j in range(n):
            if j != i:
                a[j] -= a[j, i] * a[i]
    return (rhs @ a[:, n]) / (centred @ centred)


os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[0]})
with tempfile.TemporaryDirectory() as scratch:
    data = os.path.join(scratch, "series.txt")
    np.savetxt(data, np.column_stack([t, y]), fmt="%.17g")
    run = subprocess.run([helper, data, f"even:{first!r}:{step!r}:{count}", "1", "1", str(terms)], check=True,
                         capture_output=True, text=True)
    ours_seconds = float(run.stderr.split()[0])
    ours = np.array([float(line.split()[1]) for line in run.stdout.splitlines()])

start = time.perf_counter()
theirs = LombScargle(t, y, nterms=terms).power(frequencies, method="fastchi2")
theirs_seconds = time.perf_counter() - start

best = int(np.argmax(ours))
checked = np.unique(np.concatenate([np.linspace(0, count - 1, CHECKED).astype(int), [best]]))
direct = np.array([literal_power(frequencies[k]) for k in checked], dtype=np.float64)
scale = direct.max()
ours_error = np.max(np.abs(ours[checked] - direct)) / scale
theirs_error = np.max(np.abs(theirs[checked] - direct)) / scale

print(f"{points} points x {count} frequencies, {terms} terms, one core; errors at {checked.size} "
      "frequencies against the long double normal equations, relative to the largest power there")
print(f"{'':28s} {'s':>10s} {'max |dP|/P':>12s}")
print(f"{'zeltrovan (transform)':28s} {ours_seconds:10.3f} {ours_error:12.2e}")
print(f"{'astropy fastchi2':28s} {theirs_seconds:10.3f} {theirs_error:12.2e}")
print(f"speed-up {theirs_seconds / ours_seconds:.1f}x; accuracy {theirs_error / max(ours_error, 1e-300):.1e}x")
