#!/usr/bin/python3
"""zeltrovan.dask.survey() on LocalClusters of single-thread workers against one local
zeltrovan.survey() on every usable CPU, over the same files, side by side in one run.

usage: PYTHONPATH=build/python bench/dask-survey.py [FILES [POINTS [WORKERS...]]]
(default: 5000 files of 1000 points, clusters of 15 and 2 workers)

For each cluster the local survey and the cluster's take turns, five times each after one of
each that warms the workers (the module loaded, the files in the page cache), so that both
meet the same load of a shared machine; each figure is the best of its five. A cluster's time
runs from survey() to the computed DataFrame: the graph's building, the scheduling and the
rows' way back to the client. The ratio is the local survey's time over the cluster's, the
cluster's speed as a share of it.
"""
import pathlib
import sys
import tempfile
import time

import numpy as np

import zeltrovan


def write_files(folder, count, points):
    """count files of a noisy sine each, periods spread over 0.5 to 2, in the default columns."""
    rng = np.random.default_rng(20090101)
    t = 1 + 0.01 * np.arange(points)
    files = []
    for k in range(count):
        y = 10 * np.sin(2 * np.pi * t / rng.uniform(0.5, 2)) + rng.normal(0, 1, points)
        path = folder / f"series-{k:05}.txt"
        path.write_bytes("".join(f"{a:9.3f} {b:8.4f}\r" for a, b in zip(t, y)).encode())
        files.append(path)
    return files


def best_in_turns(runs, turns=5):
    """The shortest time of each run over turns rounds of all of them, after a warming round,
    and each run's last result."""
    results = [run() for run in runs]
    times = [[] for _ in runs]
    for _ in range(turns):
        for k, run in enumerate(runs):
            start = time.perf_counter()
            results[k] = run()
            times[k].append(time.perf_counter() - start)
    return [min(each) for each in times], results


def main():
    import distributed

    import zeltrovan.dask

    count = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
    points = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    clusters = [int(n) for n in sys.argv[3:]] or [15, 2]
    with tempfile.TemporaryDirectory() as folder:
        files = write_files(pathlib.Path(folder), count, points)
        print(f"{count} files of {points} points; the local survey() on {zeltrovan.usable_cpus()} CPUs")
        for workers in clusters:
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                          dashboard_address=None, silence_logs=40) as cluster:
                with distributed.Client(cluster) as client:
                    (local_seconds, seconds), (local, spread) = best_in_turns(
                        [lambda: zeltrovan.survey(files), lambda: zeltrovan.dask.survey(client, files).compute()])
                    partitions = zeltrovan.dask.survey(client, files).npartitions
            same = "same rows" if spread.equals(local) else "ROWS DIFFER"
            print(f"LocalCluster of {workers:2} single-thread workers, {partitions} partitions: {seconds:.3f} s, "
                  f"local {local_seconds:.3f} s: {local_seconds / seconds:.2f}x the local survey ({same})")

if __name__ == "__main__":
    main()
