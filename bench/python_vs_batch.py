"""The timing half of bench/python-vs-batch.sh: read and scan from Python against the same work
in C++, and the ratio of the two. The two sides take turns, round after round, so that a load
from elsewhere falls on both; each side's figure is its best round.

usage: python_vs_batch.py BENCH_IMPORT ZELTROVAN_BATCH SCAN_FILE FROM:TO:COUNT ROUNDS
"""
import json
import subprocess
import sys
import time

import zeltrovan

bench_import, batch, scan_file, scan = sys.argv[1:5]
rounds = int(sys.argv[5])
start, stop, count = scan.split(":")
grid = (float(start), float(stop), int(count))
# bench_import's file, which it makes when missing.
read_file = "/tmp/zeltrovan-bench-import-10M.txt"


def seconds(run):
    begin = time.perf_counter()
    run()
    return time.perf_counter() - begin


def cpp_read():
    """bench_import's mean reading of its file over its two seconds."""
    report = json.loads(subprocess.run([bench_import, "--benchmark_filter=^BM_ImportIntoSeries1/",
                                        "--benchmark_format=json"], check=True, capture_output=True).stdout)
    run = report["benchmarks"][0]
    return run["real_time"] / {"ms": 1e3, "us": 1e6, "ns": 1e9, "s": 1}[run["time_unit"]]


def python_read():
    """The mean of zeltrovan.read() of the same file over two seconds."""
    spent = []
    while sum(spent) < 2:
        spent.append(seconds(lambda: zeltrovan.read(read_file)))
    return sum(spent) / len(spent)


def batch_run(*args):
    return lambda: subprocess.run([batch, "--summary", *args], check=True, stdout=subprocess.DEVNULL)


function = zeltrovan.read(scan_file)
figures = {name: [] for name in ("cpp_read", "python_read", "python_scan", "python_chain", "batch_scan",
                                 "batch_chain")}
for _ in range(rounds):
    figures["cpp_read"].append(cpp_read())
    figures["python_read"].append(python_read())
    figures["python_scan"].append(seconds(lambda: zeltrovan.scan(function.t, function.y, grid=grid)))
    figures["batch_scan"].append(seconds(batch_run("--scan", scan, scan_file)))
    figures["python_chain"].append(seconds(lambda: zeltrovan.offset(function.t, function.y)))
    figures["batch_chain"].append(seconds(batch_run("--stage", "offset", scan_file)))
best = {name: min(values) for name, values in figures.items()}

print(f"{'work':<52} {'python_s':>9} {'c++_s':>9} {'ratio':>7}")
for work, python, alone in [
    (f"read {len(zeltrovan.read(read_file))} lines (c++: bench_import)", best["python_read"], best["cpp_read"]),
    # The scan alone on both sides: the run less the chain up to the residuals it takes.
    (f"scan {scan} on {len(function)} points (c++: batch)", best["python_scan"] - best["python_chain"],
     best["batch_scan"] - best["batch_chain"]),
]:
    print(f"{work:<52} {python:9.3f} {alone:9.3f} {python / alone:7.3f}")
