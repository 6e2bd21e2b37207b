#!/usr/bin/python3
"""A survey of many small files, --summary --method lomb-scargle --scan auto (the Lomb-Scargle,
Baluev's fap and the refit of each file's best peak), beside astropy doing the same work for
each file: LombScargle.autofrequency, power(method='fast'), false_alarm_probability(
method='baluev') and scipy.optimize.curve_fit of a sine from the peak. Whole processes, timed
side by side in one run, wall and processor seconds: on one core (FILES_ONE_CORE files, both pinned to the first usable
CPU) and on all usable CPUs (FILES files; astropy in a multiprocessing.Pool of that many).

Usage: bench/survey-vs-astropy.py [ZELTROVAN_BATCH [FILES [POINTS [FILES_ONE_CORE [FOLDER]]]]]
(bench/survey-vs-astropy.py --astropy LIST WORKERS is the astropy side's process.)
Defaults: build/src/app/zeltrovan-batch, 10000 files of 1000 points, 1000 on one core, the
files kept in ${TMPDIR:-/tmp}/zeltrovan-survey-small (written when missing).
"""
import multiprocessing
import os
import resource
import subprocess
import sys
import time

import numpy as np

WORKER = sys.argv[1:2] == ["--astropy"]
ARGS = [] if WORKER else sys.argv[1:]
batch = ARGS[0] if len(ARGS) > 0 else "build/src/app/zeltrovan-batch"
files = int(ARGS[1]) if len(ARGS) > 1 else 10_000
points = int(ARGS[2]) if len(ARGS) > 2 else 1_000
files_one_core = int(ARGS[3]) if len(ARGS) > 3 else 1_000
folder = ARGS[4] if len(ARGS) > 4 else os.path.join(os.environ.get("TMPDIR", "/tmp"), "zeltrovan-survey-small")
cpus = sorted(os.sched_getaffinity(0))


def write_files():
    os.makedirs(folder, exist_ok=True)
    names = [os.path.join(folder, f"star-{k:05d}.txt") for k in range(files)]
    rng = np.random.default_rng(5)
    for name in names:
        if os.path.exists(name):
            continue
        t = np.sort(rng.uniform(0, 100, points))
        period = rng.uniform(0.3, 20)
        y = rng.uniform(0.1, 1) * np.sin(2 * np.pi * t / period + rng.uniform(0, 6.3)) + rng.normal(0, 0.3, points)
        np.savetxt(name + ".part", np.column_stack([t, y]), fmt="%.10g")
        os.replace(name + ".part", name)
    return names


def sine(t, offset, frequency, amplitude, phase):
    return offset + amplitude * np.sin(2 * np.pi * frequency * t + phase)


def astropy_file(name):
    from astropy.timeseries import LombScargle
    from scipy.optimize import curve_fit
    t, y = np.loadtxt(name, unpack=True)
    periodogram = LombScargle(t, y)
    frequency = periodogram.autofrequency(samples_per_peak=5, nyquist_factor=5)
    power = periodogram.power(frequency, method="fast")
    best = int(np.argmax(power))
    fap = periodogram.false_alarm_probability(power[best], method="baluev", minimum_frequency=frequency[0],
                                              maximum_frequency=frequency[-1])
    start = (np.mean(y), frequency[best], np.std(y) * np.sqrt(2), 0.0)
    try:
        fitted, covariance = curve_fit(sine, t, y, p0=start)
        errors = np.sqrt(np.diag(covariance))
    except RuntimeError:
        fitted, errors = start, None
    return name, frequency[best], fap, fitted[1], errors


def astropy_survey(names, workers):
    if workers == 1:
        return [astropy_file(name) for name in names]
    with multiprocessing.Pool(workers) as pool:
        return pool.map(astropy_file, names, chunksize=16)


def timed(run):
    """Wall seconds and the processor seconds (user and system) of the processes run: on a
    machine others share, the second is the fairer figure for the one-core runs."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    run()
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def ours(names, pin):
    listing = os.path.join(folder, f"list-{len(names)}.txt")
    with open(listing, "w") as out:
        out.writelines(name + "\n" for name in names)
    command = [batch, "--summary", "--fields", "1,2", "--method", "lomb-scargle", "--scan", "auto",
               "--files-from", listing]
    if pin:
        command = ["taskset", "-c", str(cpus[0])] + command
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C"))


def theirs(names, pin):
    # A whole process, as ours is: the interpreter, the imports and the pool's start-up.
    command = ["/usr/bin/python3", os.path.abspath(__file__), "--astropy",
               os.path.join(folder, f"list-{len(names)}.txt"), "1" if pin else str(len(cpus))]
    if pin:
        command = ["taskset", "-c", str(cpus[0])] + command
    subprocess.run(command, check=True, env=dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1"))


if __name__ == "__main__" and WORKER:
    astropy_survey(open(sys.argv[2]).read().split(), int(sys.argv[3]))
elif __name__ == "__main__":
    names = write_files()
    print(f"{points} points a file; whole processes, seconds")
    for label, chosen, pin in [("one core", names[:files_one_core], True), (f"{len(cpus)} cpus", names, False)]:
        ours_s, ours_cpu = timed(lambda: ours(chosen, pin))
        theirs_s, theirs_cpu = timed(lambda: theirs(chosen, pin))
        print(f"{label:>9s} {len(chosen):6d} files: wall zeltrovan {ours_s:8.2f}  astropy {theirs_s:8.2f}  "
              f"ratio {theirs_s / ours_s:6.1f}x; processor zeltrovan {ours_cpu:8.2f}  astropy "
              f"{theirs_cpu:8.2f}  ratio {theirs_cpu / ours_cpu:6.1f}x")
