#!/usr/bin/python3
"""One file of POINTS points, --method lomb-scargle --scan 0.5:50:COUNT, on one core beside
astropy, ratios side by side in one run:
- whole processes: zeltrovan-batch (reading, periodogram, printing) against a python3 that
  imports astropy, reads the file with numpy and takes LombScargle.power(method='fast'); and
  the same with --summary (the refit of the best peak and Baluev's fap added);
- in one process: zeltrovan.scan(method='lomb-scargle') against LombScargle(t, y).power(),
  the first call and the median of REPEATS.
Each whole process is run REPEATS times, its fastest kept; all pinned to the first usable CPU.

Usage: bench/single-file-vs-astropy.py [BUILD [POINTS [COUNT [REPEATS]]]]
BUILD defaults to build (its src/app/zeltrovan-batch and python/); 10^6 points, 10^5 frequencies.
"""
import os
import subprocess
import sys
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
points = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
count = int(sys.argv[3]) if len(sys.argv) > 3 else 100_000
repeats = int(sys.argv[4]) if len(sys.argv) > 4 else 3
here = os.path.dirname(os.path.abspath(__file__))
batch = os.path.join(build, "src/app/zeltrovan-batch")
data = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"zeltrovan-single-{points}.txt")
scan = f"0.5:50:{count}"
cpu = str(sorted(os.sched_getaffinity(0))[0])
quiet = dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1", LC_ALL="C",
             PYTHONPATH=os.path.join(build, "python"))

ASTROPY_PROCESS = f"""
import sys
import numpy as np
from astropy.timeseries import LombScargle
t, y = np.loadtxt(sys.argv[1], usecols=(0, 1), unpack=True)
frequency = np.linspace(1 / 50, 1 / 0.5, {count})
print(frequency[np.argmax(LombScargle(t, y).power(frequency, method="fast"))])
"""

IN_PROCESS = f"""
import statistics, sys, time
import numpy as np
import zeltrovan
from astropy.timeseries import LombScargle
t, y = np.loadtxt(sys.argv[1], usecols=(0, 1), unpack=True)
frequency = np.linspace(1 / 50, 1 / 0.5, {count})
ours, theirs = [], []
for _ in range({repeats}):
    start = time.perf_counter()
    zeltrovan.scan(t, y, grid=(0.5, 50, {count}), method="lomb-scargle", threads=1)
    ours.append(time.perf_counter() - start)
    start = time.perf_counter()
    LombScargle(t, y).power(frequency, method="fast")
    theirs.append(time.perf_counter() - start)
print(ours[0], statistics.median(ours), theirs[0], statistics.median(theirs))
"""


def fastest(command):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        subprocess.run(["taskset", "-c", cpu] + command, check=True, stdout=subprocess.DEVNULL, env=quiet)
        best = min(best, time.perf_counter() - start)
    return best


subprocess.run([os.path.join(here, "make-chain-data.sh"), data, str(points), "3.3"], check=True)
print(f"{points} points x {count} frequencies, one core (CPU {cpu}); seconds")
astropy = fastest(["/usr/bin/python3", "-c", ASTROPY_PROCESS, data])
for label, options in [("spectrum", []), ("summary", ["--summary"])]:
    ours = fastest([batch, "--method", "lomb-scargle", "--scan", scan, *options, data])
    print(f"whole process {label:9s}: zeltrovan {ours:7.3f}  astropy power {astropy:7.3f}  ratio {astropy / ours:5.1f}x")
run = subprocess.run(["taskset", "-c", cpu, "/usr/bin/python3", "-c", IN_PROCESS, data], check=True,
                     capture_output=True, text=True, env=quiet)
first, median, theirs_first, theirs_median = map(float, run.stdout.split())
print(f"in one process: zeltrovan.scan first {first:.3f} median {median:.3f}; astropy power() first "
      f"{theirs_first:.3f} median {theirs_median:.3f}; ratio first {theirs_first / first:.1f}x "
      f"median {theirs_median / median:.1f}x")
