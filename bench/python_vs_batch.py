"""The timing half of bench/python-vs-batch.sh: read and scan from Python against the same work
in zeltrovan-batch, best of N runs each, and the ratio of the two.

usage: python_vs_batch.py ZELTROVAN_BATCH READ_FILE SCAN_FILE FROM:TO:COUNT N
"""
import subprocess
import sys
import time

import zeltrovan

batch, read_file, scan_file, scan, repeats = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
start, stop, count = scan.split(":")
grid = (float(start), float(stop), int(count))


def best(run):
    times = []
    for _ in range(repeats):
        begin = time.perf_counter()
        run()
        times.append(time.perf_counter() - begin)
    return min(times)


def batch_run(*args):
    return lambda: subprocess.run([batch, "--summary", *args], check=True, stdout=subprocess.DEVNULL)


python_read = best(lambda: zeltrovan.read(read_file))
batch_read = best(batch_run("--stage", "import", read_file))

function = zeltrovan.read(scan_file)
python_scan = best(lambda: zeltrovan.scan(function.t, function.y, grid=grid))
# The scan alone: the whole run less the chain up to the residuals the scan takes.
batch_scan = best(batch_run("--scan", scan, scan_file)) - best(batch_run("--stage", "offset", scan_file))
# The same subtraction on the Python side, so that both figures count the same work.
python_chain = best(lambda: zeltrovan.offset(function.t, function.y))

print(f"{'work':<44} {'python_s':>9} {'batch_s':>9} {'ratio':>7}")
rows = [
    (f"read {read_file.rsplit('/', 1)[-1]} ({len(zeltrovan.read(read_file))} points)", python_read, batch_read),
    (f"scan {scan} on {len(function)} points", python_scan - python_chain, batch_scan),
]
for work, python, alone in rows:
    print(f"{work:<44} {python:9.3f} {alone:9.3f} {python / alone:7.3f}")
