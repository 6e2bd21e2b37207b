#!/usr/bin/python3
"""Compares the Baluev false-alarm probability prewhitening reports for each component
(prewhitening-fap, the test helper built with the suite) with astropy's
LombScargle(t, y, dy).false_alarm_probability(power, method='baluev') at the same power and
highest frequency, on uneven times whose errors grow along the time axis, so that the weighted
spread of the times differs from the plain one. Passes when every probability lies within 1e-6
of astropy's, relatively. Exits 77 (skipped) where astropy is not installed.

Usage: scripts/check-astropy-baluev.py HELPER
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

TOLERANCE = 1e-6
COMPONENTS = 3


def main() -> int:
    helper = sys.argv[1]
    rng = np.random.default_rng(5)
    t = np.cumsum(rng.exponential(0.1, 500))
    dy = 0.1 + 1.9 * (t - t[0]) / (t[-1] - t[0])
    y = (0.5 * np.sin(2 * np.pi * t / 0.73 + 1.1) + 0.2 * np.sin(2 * np.pi * t / 1.9 + 0.4)
         + dy * rng.normal(0, 1, t.size))
    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "series.txt")
        np.savetxt(data, np.column_stack([t, y, dy]), fmt="%.17g")
        lines = subprocess.run([helper, data, str(COMPONENTS)], check=True, capture_output=True,
                               text=True).stdout.split()
    fmax = float(lines[0])
    reported = np.array([float(v) for v in lines[1:]]).reshape(-1, 2)
    if reported.shape[0] != COMPONENTS:
        print(f"{reported.shape[0]} components reported, {COMPONENTS} asked for")
        return 1
    theirs = LombScargle(t - t[0], y, dy).false_alarm_probability(reported[:, 0], method="baluev",
                                                                  maximum_frequency=fmax)
    worst = 0.0
    for k, ((power, ours), fap) in enumerate(zip(reported, theirs), start=1):
        difference = abs(ours - fap) / fap
        worst = max(worst, difference)
        print(f"component {k}: power {power:.6f}  fap {ours:.6e}  astropy {fap:.6e}  "
              f"relative {difference:.1e}")
    print(f"worst {worst:.2e} (tolerance {TOLERANCE:g})")
    return 0 if worst <= TOLERANCE else 1


if __name__ == "__main__":
    sys.exit(main())
