#!/usr/bin/python3
"""Compares phase dispersion minimization (Stellingwerf 1978) and conditional entropy (Graham
et al. 2013) of phase-folding (the test helper built with the suite) with a direct numpy
reading of their definitions on 20 seeded series of several samplings and shapes, and on 4
long ones whose bins the helper sums as runs of neighbours in time, with the default and other
bins and covers: every statistic within 1e-12 relative.

Usage: scripts/check-numpy-phase-folding.py HELPER
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

TOLERANCE = 1e-12


def phases(t, period):
    cycles = (t - t[0]) * (1 / period)
    return cycles - np.floor(cycles)


def theta(t, y, period, bins, covers):
    """Stellingwerf's theta: the pooled variance in the bins of every cover over the variance."""
    phi = phases(t, period)
    within, freedom = 0.0, 0.0
    for cover in range(covers):
        shifted = (phi - cover / (bins * covers)) % 1.0
        for b in range(bins):
            inside = y[(shifted >= b / bins) & (shifted < (b + 1) / bins)]
            if inside.size >= 2:
                within += np.sum((inside - inside.mean()) ** 2)
                freedom += inside.size - 1
    variance = np.var(y, ddof=1)
    return within / freedom / variance if freedom > 0 and variance > 0 else 1.0


def entropy(t, y, period, phase_bins, value_bins):
    """H_c = sum p(m, phi) ln(p(phi) / p(m, phi)) over the occupied cells."""
    scaled = (y - y.min()) / (y.max() - y.min())
    m = np.minimum(np.floor(scaled * value_bins), value_bins - 1).astype(int)
    j = np.minimum(np.floor(phases(t, period) * phase_bins), phase_bins - 1).astype(int)
    cells = np.zeros((phase_bins, value_bins))
    np.add.at(cells, (j, m), 1)
    p = cells / y.size
    p_phase = p.sum(axis=1, keepdims=True)
    occupied = p > 0
    return float(np.sum(p[occupied] * np.log((p_phase * np.ones_like(p))[occupied] / p[occupied])))


def series(seed):
    rng = np.random.default_rng(seed)
    n = int(rng.integers(50, 400)) if seed < 20 else 6000
    kind = seed % 4
    if kind == 0:
        t = np.arange(n) * (0.1 if seed < 20 else 0.005)
    elif kind == 1:
        t = np.cumsum(rng.exponential(0.1, n))
    elif kind == 2:
        t = np.sort(rng.uniform(0, 30, n)) + 2459000.5
    else:
        t = np.concatenate([night + np.sort(rng.uniform(0, 0.3, n // 10)) for night in range(10)])
    period = rng.uniform(0.3, 3)
    shape = np.sin(2 * np.pi * t / period) if seed % 2 else np.where(phases(t, period) < 0.1, -1.0, 0.0)
    return t, shape + rng.normal(0, rng.uniform(0.1, 1), t.size)


def main() -> int:
    helper = sys.argv[1]
    worst = 0.0
    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "series.txt")
        listed = os.path.join(scratch, "periods.txt")
        for seed in range(24):
            t, y = series(seed)
            periods = np.sort(np.random.default_rng(100 + seed).uniform(0.2, 5, 40))[::-1]
            np.savetxt(data, np.column_stack([t, y]), fmt="%.17g")
            np.savetxt(listed, periods, fmt="%.17g")
            for method, first, second, reference in (("pdm", 10, 2, theta), ("pdm", 7, 3, theta),
                                                     ("pdm", 5, 1, theta), ("ce", 10, 5, entropy),
                                                     ("ce", 20, 8, entropy)):
                run = subprocess.run([helper, data, listed, method, str(first), str(second)], check=True,
                                     capture_output=True, text=True)
                got = np.loadtxt(run.stdout.splitlines(), ndmin=2)
                # The helper may print a period as the nearest to what it read: compare its own.
                want = np.array([reference(t, y, p, first, second) for p in got[:, 0]])
                error = np.max(np.abs(got[:, 1] - want) / np.abs(want))
                worst = max(worst, error)
                if not error <= TOLERANCE:
                    failed = True
                    k = int(np.argmax(np.abs(got[:, 1] - want) / np.abs(want)))
                    print(f"series {seed}, {method} {first},{second} at period {got[k, 0]}: {got[k, 1]!r} "
                          f"against numpy's {want[k]!r}")
    print(f"largest relative difference from the numpy definitions: {worst:.3g}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
