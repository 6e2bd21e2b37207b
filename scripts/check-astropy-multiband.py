#!/usr/bin/python3
"""Compares the multiband periodogram of multiband-power (the test helper built with the suite)
with astropy's LombScargleMultiband(t, y, bands, dy, nterms_base=K0, nterms_band=K1).power(f,
method='flexible') for K0, K1 in {0, 1, 2} (K0 + K1 >= 1) on jittered and night-run samplings,
with and without errors. astropy's flexible method regularises the band columns (reg_band
times the normal matrix's trace) where ours is the plain least-squares fit: every power lies
within 1e-5 of the largest, what that regularisation moves. At astropy's default reg_band of
1e-6 it moves the night runs' powers with two harmonics a band by up to 1.6e-5 (the same method
in numpy, scripts/multiband_flexible.py, gives 2e-14 at 1e-11), so the comparison takes 1e-7,
which keeps them within 2e-7. Exits 77 (skipped) where astropy
lacks the multiband periodogram (Debian's 5.2 has none); the suite's Multiband tests hold the
power against an extended-precision fit everywhere.

Usage: scripts/check-astropy-multiband.py HELPER
"""
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from astropy.timeseries import LombScargleMultiband
except ImportError:
    print("astropy's LombScargleMultiband is not installed: skipped")
    sys.exit(77)

TOLERANCE = 1e-5
REGULARISATION = 1e-7


def samplings(rng):
    even = np.arange(300) * 0.1
    yield "jittered", even + rng.uniform(-0.03, 0.03, even.size)
    nights = np.concatenate([night + np.arange(32) / 96 for night in range(15)])
    yield "night runs", nights + rng.uniform(0, 0.002, nights.size)


helper = sys.argv[1]
rng = np.random.default_rng(28)
worst = 0.0
failed = False
with tempfile.TemporaryDirectory() as scratch:
    for name, t in samplings(rng):
        bands = rng.integers(0, 3, t.size)
        amplitude = np.array([1.0, 0.7, 0.4])[bands]
        y = 10 + bands + amplitude * np.sin(2 * np.pi * t / 0.73 + bands) + rng.normal(0, 0.5, t.size)
        for dy in (None, rng.uniform(0.3, 1.5, t.size)):
            span = t.max() - t.min()
            first, step, count = 1 / span, 1 / (5 * span), 400
            frequencies = first + step * np.arange(count)
            data = os.path.join(scratch, "series.txt")
            sigma = np.zeros_like(t) if dy is None else dy
            np.savetxt(data, np.column_stack([t, y, sigma, bands]), fmt=["%.17g", "%.17g", "%.17g", "%d"])
            for base in range(3):
                for own in range(3):
                    if base + own == 0:
                        continue
                    run = subprocess.run([helper, data, f"even:{first!r}:{step!r}:{count}", str(base), str(own)],
                                         check=True, capture_output=True, text=True)
                    ours = np.array([float(line.split()[1]) for line in run.stdout.splitlines()])
                    model = LombScargleMultiband(t, y, bands, dy, nterms_base=base, nterms_band=own,
                                                 reg_band=REGULARISATION)
                    theirs = model.power(frequencies, method="flexible")
                    error = np.max(np.abs(ours - theirs)) / np.max(theirs)
                    worst = max(worst, error)
                    label = f"{name}, {'errors' if dy is not None else 'no errors'}, K0 {base}, K1 {own}"
                    print(f"{label}: {error:.3g} of the largest")
                    failed = failed or not error <= TOLERANCE
print(f"worst {worst:.3g}; tolerance {TOLERANCE}")
sys.exit(1 if failed else 0)
