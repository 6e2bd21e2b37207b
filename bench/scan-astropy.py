"""astropy's LombScargle(method='fast') on a benchmark data file, over the frequencies of a
wide scan FROM:TO:COUNT (evenly spaced from 1/TO to 1/FROM): its time, and its error
against astropy's exact sums (method='cython') at 200 of the frequencies, relative to the
largest power. Run pinned to one core by bench/scan-vs-astropy.sh. The power is taken REPEATS
times (default 5): the first call's seconds and the median's are printed.

usage: /usr/bin/python3 bench/scan-astropy.py DATA_FILE FROM:TO:COUNT [REPEATS]
"""
import sys
import time

import numpy as np
from astropy.timeseries import LombScargle


def main() -> None:
    data, scan = sys.argv[1], sys.argv[2]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    low, high, count = scan.split(":")
    t, y = np.loadtxt(data, usecols=(0, 1), unpack=True)
    frequency = np.linspace(1 / float(high), 1 / float(low), int(count))
    periodogram = LombScargle(t, y)
    seconds = []
    for _ in range(repeats):
        start = time.perf_counter()
        power = periodogram.power(frequency, method="fast")
        seconds.append(time.perf_counter() - start)
    picked = np.arange(0, frequency.size, max(1, frequency.size // 200))
    exact = periodogram.power(frequency[picked], method="cython")
    error = np.max(np.abs(power[picked] - exact)) / np.max(np.abs(power))
    print(f"astropy_fast_s {seconds[0]:.3f} {np.median(seconds):.3f} relative_error {error:.2e} "
          f"points {t.size} frequencies {frequency.size}")


if __name__ == "__main__":
    main()
