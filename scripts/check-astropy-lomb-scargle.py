#!/usr/bin/python3
"""Compares the generalized Lomb-Scargle power of lomb-scargle-power (the test helper built with
the suite) with astropy's exact direct sum, LombScargle(t, y, dy).power(f, method='cython'), on
even, jittered, exponential and night-run samplings, with and without errors, on the automatic
grid and on a Julian-date axis. Passes when every power lies within 1e-9 of the largest
(frequencies where the sampling cannot tell a cosine from a sine left out).
Exits 77 (skipped) where astropy is not installed.

Usage: scripts/check-astropy-lomb-scargle.py HELPER
"""
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from astropy.timeseries import LombScargle
except ImportError:
    print("astropy is not installed: skipped")
    sys.exit(77)

TOLERANCE = 1e-9
# Frequencies where the smaller eigenvalue of the weighted cosine-sine matrix is below this
# share of the larger (D / (CC + SS)^2): even sampling at multiples of its Nyquist frequency,
# where neither result is defined to 1e-9.
UNDETERMINED = 1e-9


def conditioned(t, dy, frequencies):
    w = np.ones_like(t) if dy is None else dy**-2.0
    w = w / w.sum()
    tau = t - (t.min() + t.max()) / 2
    keep = np.empty(frequencies.size, dtype=bool)
    for k, f in enumerate(frequencies):
        c, s = np.cos(2 * np.pi * f * tau), np.sin(2 * np.pi * f * tau)
        C, S = w @ c, w @ s
        CC, SS, CS = w @ (c * c) - C * C, w @ (s * s) - S * S, w @ (c * s) - C * S
        keep[k] = CC * SS - CS * CS >= UNDETERMINED * (CC + SS) ** 2
    return keep


def samplings(rng):
    even = np.arange(400) * 0.1
    yield "even", even
    yield "jittered", even + rng.uniform(-0.03, 0.03, even.size)
    yield "exponential", np.cumsum(rng.exponential(0.1, 400))
    nights = np.concatenate([night + np.arange(32) / 96 for night in range(15)])
    yield "night runs", nights + rng.uniform(0, 0.002, nights.size)
    yield "night runs, Julian dates", 2459000.5 + nights


def main() -> int:
    helper = sys.argv[1]
    rng = np.random.default_rng(21)
    worst_case = 0.0
    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "series.txt")
        for name, t in samplings(rng):
            for with_errors in (False, True):
                y = 100 + 0.8 * np.sin(2 * np.pi * t / 0.73 + 1.1) + rng.normal(0, 0.5, t.size)
                dy = rng.uniform(0.3, 1.5, t.size) if with_errors else None
                columns = [t, y] if dy is None else [t, y, dy]
                np.savetxt(data, np.column_stack(columns), fmt="%.17g")
                lines = subprocess.run([helper, data, "auto"], check=True, capture_output=True,
                                       text=True).stdout.split("\n")
                ours = np.array([[float(v) for v in line.split()] for line in lines if line])
                # Relative times for astropy: its double-precision phases would otherwise lose
                # 1e-8 on the Julian-date axis, and the power does not change with the origin.
                theirs = LombScargle(t - t[0], y, dy).power(ours[:, 0], method="cython")
                keep = conditioned(t, dy, ours[:, 0])
                difference = np.max(np.abs(ours[keep, 1] - theirs[keep])) / np.max(theirs[keep])
                worst_case = max(worst_case, difference)
                label = f"{name}{', errors' if with_errors else ''}"
                print(f"{label:34s} {keep.sum():5d} of {keep.size:5d} frequencies  "
                      f"max |dP| / max P = {difference:.2e}")
    print(f"worst {worst_case:.2e} (tolerance {TOLERANCE:g})")
    return 0 if worst_case <= TOLERANCE else 1


if __name__ == "__main__":
    sys.exit(main())
