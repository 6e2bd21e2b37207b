#!/usr/bin/python3
"""Times the multiband periodogram (K0 = 1 shared and K1 = 1 own harmonic a band) on one core
against the flexible method of VanderPlas & Ivezic (2015) on the same series, grid and core:
astropy's LombScargleMultiband(...).power(f, method='flexible') where the installed astropy has
it, else (Debian's astropy 5.2 has none) the same method written in vectorised numpy
(scripts/multiband_flexible.py), which the output names. Ratios side by side in one run, and
the largest difference of the powers (the peer regularises the band columns by 1e-6 of the
normal matrix's trace, which moves them by about that).

Usage: bench/multiband-vs-numpy.py [HELPER [POINTS_PER_BAND [FREQUENCIES]]]
HELPER defaults to build/tests/periodogram/multiband-power; 3 bands of 10^4 points, 10^4
frequencies.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from multiband_flexible import flexible_power  # noqa: E402

helper = sys.argv[1] if len(sys.argv) > 1 else "build/tests/periodogram/multiband-power"
per_band = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000
count = int(sys.argv[3]) if len(sys.argv) > 3 else 10_000
BANDS = 3

rng = np.random.default_rng(28)
t = np.sort(rng.uniform(0, 1000, BANDS * per_band))
bands = rng.permutation(np.repeat(np.arange(BANDS), per_band))
amplitude = np.array([1.0, 0.7, 0.4])[bands]
dy = rng.uniform(0.5, 1.5, t.size)
y = 15 + 0.5 * bands + amplitude * np.sin(2 * np.pi * t / 2.7 + bands) + rng.normal(0, 1, t.size) * dy
span = t[-1] - t[0]
first, step = 1 / span, 1 / (5 * span)
frequencies = first + step * np.arange(count)

os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[0]})
with tempfile.TemporaryDirectory() as scratch:
    data = os.path.join(scratch, "series.txt")
    np.savetxt(data, np.column_stack([t, y, dy, bands]), fmt=["%.17g", "%.17g", "%.17g", "%d"])
    run = subprocess.run([helper, data, f"even:{first!r}:{step!r}:{count}", "1", "1", "1", "1"], check=True,
                         capture_output=True, text=True)
    ours_seconds = float(run.stderr.split()[0])
    ours = np.array([float(line.split()[1]) for line in run.stdout.splitlines()])

try:
    from astropy.timeseries import LombScargleMultiband
    peer = "astropy LombScargleMultiband flexible"
    start = time.perf_counter()
    theirs = LombScargleMultiband(t, y, bands, dy, nterms_base=1, nterms_band=1).power(frequencies,
                                                                                      method="flexible")
except ImportError:
    peer = "numpy flexible method (astropy has no LombScargleMultiband)"
    start = time.perf_counter()
    theirs = flexible_power(t, y, bands, dy, frequencies, 1, 1, block=8)
theirs_seconds = time.perf_counter() - start

difference = np.max(np.abs(ours - theirs)) / np.max(theirs)
print(f"{BANDS} bands x {per_band} points x {count} frequencies, K0 = 1, K1 = 1, one core")
print(f"ours {ours_seconds:.3f} s, {peer} {theirs_seconds:.3f} s: {theirs_seconds / ours_seconds:.1f}x")
print(f"best period ours {1 / frequencies[np.argmax(ours)]:.6f}, peer {1 / frequencies[np.argmax(theirs)]:.6f}; "
      f"largest power difference {difference:.3g} of the largest")
