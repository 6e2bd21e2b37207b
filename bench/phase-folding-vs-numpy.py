#!/usr/bin/python3
"""Times phase dispersion minimization and conditional entropy of phase-folding (the test
helper) on one core and on every core against a vectorised numpy implementation (one period
at a time, the points' bins by numpy's bincount) on the same series and periods, ratios side
by side in one run; the largest relative difference between the two is shown too.

Usage: bench/phase-folding-vs-numpy.py [HELPER [POINTS [PERIODS [CORES]]]]
HELPER defaults to build/tests/periodogram/phase-folding; 10^4 points, 10^4 periods, the
usable cores.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

helper = sys.argv[1] if len(sys.argv) > 1 else "build/tests/periodogram/phase-folding"
points = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000
count = int(sys.argv[3]) if len(sys.argv) > 3 else 10_000
cores = int(sys.argv[4]) if len(sys.argv) > 4 else len(os.sched_getaffinity(0))

rng = np.random.default_rng(8)
t = np.sort(rng.uniform(0, 100, points))
y = np.sin(2 * np.pi * t / 1.7) + rng.normal(0, 1, points)
periods = np.sort(rng.uniform(0.5, 20, count))[::-1]


def numpy_pdm(bins=10, covers=2):
    fine = bins * covers
    centred = y - y.mean()
    variance = centred @ centred / (y.size - 1)
    out = np.empty(periods.size)
    for k, period in enumerate(periods):
        cycles = (t - t[0]) * (1 / period)
        narrow = np.minimum(((cycles - np.floor(cycles)) * fine).astype(np.int64), fine - 1)
        n = np.bincount(narrow, minlength=fine)
        s1 = np.bincount(narrow, centred, minlength=fine)
        s2 = np.bincount(narrow, centred * centred, minlength=fine)
        wide = (np.arange(fine)[:, None] + np.arange(covers)[None, :]) % fine
        nb, sb, qb = n[wide].sum(axis=1), s1[wide].sum(axis=1), s2[wide].sum(axis=1)
        used = nb >= 2
        out[k] = np.sum(qb[used] - sb[used] ** 2 / nb[used]) / np.sum(nb[used] - 1) / variance
    return out


def numpy_ce(phase_bins=10, value_bins=5):
    m = np.minimum(((y - y.min()) / (y.max() - y.min()) * value_bins).astype(np.int64), value_bins - 1)
    out = np.empty(periods.size)
    for k, period in enumerate(periods):
        cycles = (t - t[0]) * (1 / period)
        j = np.minimum(((cycles - np.floor(cycles)) * phase_bins).astype(np.int64), phase_bins - 1)
        cells = np.bincount(j * value_bins + m, minlength=phase_bins * value_bins).reshape(phase_bins, value_bins)
        in_phase = np.broadcast_to(cells.sum(axis=1, keepdims=True), cells.shape)
        occupied = cells > 0
        out[k] = np.sum(cells[occupied] / y.size * np.log(in_phase[occupied] / cells[occupied]))
    return out


with tempfile.TemporaryDirectory() as scratch:
    data = os.path.join(scratch, "series.txt")
    listed = os.path.join(scratch, "periods.txt")
    np.savetxt(data, np.column_stack([t, y]), fmt="%.17g")
    np.savetxt(listed, periods, fmt="%.17g")
    print(f"{points} points x {count} periods; {cores} cores")
    for method, args, reference in (("pdm", ("10", "2"), numpy_pdm), ("ce", ("10", "5"), numpy_ce)):
        seconds = {}
        for threads in (1, cores):
            run = subprocess.run([helper, data, listed, method, *args, str(threads)], check=True,
                                 capture_output=True, text=True)
            seconds[threads] = float(run.stderr.split()[0])
            ours = np.loadtxt(run.stdout.splitlines(), ndmin=2)[:, 1]
        start = time.perf_counter()
        want = reference()
        numpy_seconds = time.perf_counter() - start
        print(f"{method}: ours {seconds[1]:.3f} s on one core, {seconds[cores]:.3f} s on {cores}; numpy "
              f"{numpy_seconds:.3f} s; numpy / ours on one core {numpy_seconds / seconds[1]:.1f}; scaling "
              f"{seconds[1] / seconds[cores] / cores:.2f} of {cores}x; difference "
              f"{np.max(np.abs(ours - want) / np.abs(want)):.2g}")
