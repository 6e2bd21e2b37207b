#!/usr/bin/python3
"""The chain as a numpy user would write it, as the peer of zeltrovan-batch --stage spectrum:
read the two columns, difference quotients, the three-sigma filter around the unfiltered mean,
the offset removal, then the 21 trial periods and 8 phases of the scan, each correlation sum a
vectorised pass over the intervals, and the amplitudes.

usage: bench/chain-numpy.py DATA_FILE [CENTRAL_PERIOD]
Prints the 21 bars and the seconds taken on standard error."""
import sys
import time

import numpy as np


def main():
    path = sys.argv[1]
    period = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    start = time.perf_counter()
    t, y = np.loadtxt(path, unpack=True)
    d = np.diff(y) / np.diff(t)
    td = t[:-1]
    mean = d.mean()
    keep = np.abs(d - mean) <= 3 * d.std(ddof=1)
    td, r = td[keep], d[keep] - mean
    tn, w = td[1:], r[1:] * np.diff(td)
    factors = 0.80 + 0.02 * np.arange(21)
    phases = np.arange(8) * 3.14159 / 4
    span = t[-1] - t[0]
    bars = []
    for T in period * factors:
        sums = [np.sum(np.sin(6.28318 * tn / T + phi) * w) for phi in phases]
        best = max(sums)
        g = np.sin(12.56636 * span / T)
        bars.append((T, best * T / (3.14159 * span - g * (T / 4))))
    elapsed = time.perf_counter() - start
    for T, amplitude in bars:
        print(f"{T:.17g} {amplitude:.17g}")
    print(f"numpy chain: {elapsed:.2f} s", file=sys.stderr)


if __name__ == "__main__":
    main()
