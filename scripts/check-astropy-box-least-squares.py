#!/usr/bin/python3
"""Compares the box least-squares search of box-least-squares (the test helper built with the
suite) with astropy's reference, BoxLeastSquares(t, y, dy).power(..., method='slow'), on even,
gapped and jittered samplings, with and without errors, on a Julian-date axis, with both
objectives: power, depth, depth error, duration, transit time, depth snr and log likelihood
at each period within 1e-9 relative (transit time within 1e-9 of the period).
Exits 77 (skipped) where astropy is not installed.

Usage: scripts/check-astropy-box-least-squares.py HELPER
"""
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from astropy.timeseries import BoxLeastSquares
except ImportError:
    print("astropy is not installed: skipped")
    sys.exit(77)

TOLERANCE = 1e-9
COLUMNS = ("power", "depth", "depth_err", "duration", "transit_time", "depth_snr", "log_likelihood")


def transit(t, period, epoch, duration, depth):
    return np.where(np.abs((t - epoch + period / 2) % period - period / 2) < duration / 2, -depth, 0.0)


def series(rng):
    """(name, t, y, dy or None) of several samplings, each with a box signal in noise."""
    even = np.arange(600) * 0.05
    gapped = even[(even % 7.0) < 4.5]
    jittered = np.sort(even + rng.uniform(-0.02, 0.02, even.size))
    for name, t in (("even", even), ("gapped", gapped), ("jittered", jittered),
                    ("jittered, Julian dates", 2459000.5 + jittered)):
        dy = rng.uniform(0.5e-3, 2e-3, t.size)
        y = 1 + transit(t, 2.3, t[0] + 0.7, 0.2, 4e-3) + rng.normal(0, 1e-3, t.size)
        yield name, t, y, None
        yield name + ", errors", t, y, dy


def main() -> int:
    helper = sys.argv[1]
    rng = np.random.default_rng(29)
    # Descending, the order of the helper's grid (ascending in frequency).
    periods = np.sort(np.concatenate([np.linspace(1.0, 4.0, 37), [2.3, 4.6]]))[::-1]
    durations = np.array([0.08, 0.15, 0.25])
    worst = 0.0
    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "series.txt")
        listed = os.path.join(scratch, "periods.txt")
        np.savetxt(listed, periods, fmt="%.17g")
        for name, t, y, dy in series(rng):
            columns = (t, y) if dy is None else (t, y, dy)
            np.savetxt(data, np.column_stack(columns), fmt="%.17g")
            for objective, oversample in (("likelihood", 10), ("snr", 5)):
                expected = BoxLeastSquares(t, y, dy).power(periods, durations, objective=objective,
                                                           method="slow", oversample=oversample)
                run = subprocess.run([helper, data, listed, ",".join(f"{d:.17g}" for d in durations),
                                      str(oversample), objective], check=True, capture_output=True, text=True)
                got = np.loadtxt(run.stdout.splitlines(), ndmin=2)
                assert np.array_equal(got[:, 0], periods), "the helper evaluated other periods"
                for c, column in enumerate(COLUMNS, start=1):
                    want = np.asarray(getattr(expected, column), dtype=float)
                    scale = periods if column == "transit_time" else np.abs(want)
                    error = np.max(np.abs(got[:, c] - want) / np.maximum(scale, 1e-300))
                    worst = max(worst, error)
                    if not error <= TOLERANCE:
                        failed = True
                        k = int(np.argmax(np.abs(got[:, c] - want) / np.maximum(scale, 1e-300)))
                        print(f"{name}, {objective}: {column} at period {periods[k]}: {got[k, c]!r} against "
                              f"astropy's {want[k]!r}")
    print(f"largest relative difference from astropy's method='slow': {worst:.3g}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
