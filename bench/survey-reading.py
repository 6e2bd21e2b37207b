#!/usr/bin/python3
"""Times the reading of survey files through the module, ratios side by side in one run:

- a CSV with a header line read by the header's names against the same file by field numbers
  (budget: at least 0.8 times the speed);
- a TESS-like FITS light curve (TIME, SAP_FLUX, PDCSAP_FLUX, PDCSAP_FLUX_ERR, QUALITY; NaN
  gaps and flagged cadences) read by zeltrovan.read() against astropy.io.fits and numpy
  masking its NaN and nonzero-QUALITY rows (budget: at least 2 times faster);
- zeltrovan-batch --group-by over one table of GROUP_ROWS rows of GROUP_SERIES series against the
  same series in GROUP_SERIES files of their own, each a summary row after the reading (budget:
  at least as many rows a second).

Each reading runs REPEATS times in one process; the median is shown, with the first (a fresh
file cache's). The two sides of --group-by run in turn, a pair a repeat. The files are written once to TMPDIR and kept.

Usage: PYTHONPATH=build/python bench/survey-reading.py [CSV_ROWS [FITS_ROWS [REPEATS
[GROUP_ROWS [GROUP_SERIES]]]]] (defaults 10^7, 10^7, 5, 10^7, 10^4); zeltrovan-batch from
ZELTROVAN_BATCH, else build/src/app/zeltrovan-batch. GROUP_ROWS 0 leaves that part out.
"""
import os
import statistics
import subprocess
import sys
import time

import numpy as np
from astropy.io import fits

import zeltrovan

csv_rows = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
fits_rows = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000
repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 5
group_rows = int(sys.argv[4]) if len(sys.argv) > 4 else 10_000_000
group_series = int(sys.argv[5]) if len(sys.argv) > 5 else 10_000
batch = os.environ.get("ZELTROVAN_BATCH", os.path.join(os.path.dirname(__file__), "..", "build", "src", "app",
                                                       "zeltrovan-batch"))
folder = os.environ.get("TMPDIR", "/tmp")
rng = np.random.default_rng(26)


def light_curve(rows):
    t = 1325.0 + np.arange(rows) * (2 / 1440)
    flux = (1000 + 5 * np.sin(2 * np.pi * t / 3.3) + rng.normal(0, 1, rows)).astype(np.float32)
    error = np.full(rows, 0.8, dtype=np.float32)
    quality = np.where(rng.random(rows) < 0.03, 128, 0).astype(np.int32)
    flux[rng.random(rows) < 0.02] = np.nan
    return t, flux, error, quality


def csv_file(rows):
    path = os.path.join(folder, f"zeltrovan-survey-{rows}.csv")
    if not os.path.exists(path):
        t, flux, error, _ = light_curve(rows)
        partial = path + ".partial"
        with open(partial, "w") as out:
            out.write("time,flux,flux_err\n")
            for start in range(0, rows, 1_000_000):
                part = slice(start, start + 1_000_000)
                np.savetxt(out, np.column_stack([t[part], np.nan_to_num(flux[part], nan=0.0), error[part]]),
                           fmt="%.6f", delimiter=",")
        os.rename(partial, path)
    return path


def fits_file(rows):
    path = os.path.join(folder, f"zeltrovan-survey-{rows}.fits")
    if not os.path.exists(path):
        t, flux, error, quality = light_curve(rows)
        columns = [fits.Column(name="TIME", format="D", array=t),
                   fits.Column(name="SAP_FLUX", format="E", array=flux),
                   fits.Column(name="PDCSAP_FLUX", format="E", array=flux),
                   fits.Column(name="PDCSAP_FLUX_ERR", format="E", array=error),
                   fits.Column(name="QUALITY", format="J", array=quality)]
        table = fits.BinTableHDU.from_columns(columns, name="LIGHTCURVE")
        fits.HDUList([fits.PrimaryHDU(), table]).writeto(path + ".partial.fits")
        os.rename(path + ".partial.fits", path)
    return path


def group_files(rows, series):
    """One table of the series, sorted by series as survey tables come, and a folder of the
    same series in files of their own with the list of their names."""
    table = os.path.join(folder, f"zeltrovan-group-{rows}-{series}.csv")
    files = os.path.join(folder, f"zeltrovan-group-{rows}-{series}")
    listed = files + ".list"
    if not os.path.exists(listed):
        t, flux, error, _ = light_curve(rows)
        flux = np.nan_to_num(flux, nan=0.0)
        each = rows // series
        os.makedirs(files, exist_ok=True)
        with open(table + ".partial", "w") as out:
            out.write("object,time,flux,flux_err\n")
            for k in range(series):
                part = slice(k * each, (k + 1) * each)
                block = np.column_stack([t[part], flux[part], error[part]])
                with open(os.path.join(files, f"{k}.csv"), "w") as own:
                    own.write("time,flux,flux_err\n")
                    np.savetxt(own, block, fmt="%.6f", delimiter=",")
                np.savetxt(out, block, fmt=f"{k},%.6f,%.6f,%.6f")
        os.rename(table + ".partial", table)
        with open(listed + ".partial", "w") as out:
            out.writelines(os.path.join(files, f"{k}.csv") + "\n" for k in range(series))
        os.rename(listed + ".partial", listed)
    return table, listed, rows // series * series


def run_batch(*args):
    done = subprocess.run([batch, "--summary", "--stage", "import", "--fields", "time,flux,flux_err",
                           "--delimiter", ",", *args], check=True, capture_output=True, text=True)
    return done.stdout.splitlines()


def timed_once(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def timed(call):
    seconds = []
    for _ in range(repeats):
        once, result = timed_once(call)
        seconds.append(once)
    return seconds, result


def astropy_read(path):
    with fits.open(path, memmap=True) as hdus:
        data = hdus[1].data
        t = np.asarray(data["TIME"], dtype=np.float64)
        y = np.asarray(data["PDCSAP_FLUX"], dtype=np.float64)
        dy = np.asarray(data["PDCSAP_FLUX_ERR"], dtype=np.float64)
        good = (data["QUALITY"] == 0) & np.isfinite(t) & np.isfinite(y) & np.isfinite(dy)
        return t[good], y[good], dy[good]


def row(name, seconds, rows):
    median = statistics.median(seconds)
    print(f"{name:34s} {seconds[0]:8.3f} {median:8.3f} {rows / median / 1e6:9.2f}")
    return median


print(f"{'reading':34s} {'first':>8s} {'median':>8s} {'Mrows/s':>9s}")
csv = csv_file(csv_rows)
numbers, by_numbers = timed(lambda: zeltrovan.read(csv, fields=(1, 2, 3), delimiter=",", skip=1))
names, by_names = timed(lambda: zeltrovan.read(csv, fields=("time", "flux", "flux_err"), delimiter=","))
assert by_numbers.t.tobytes() == by_names.t.tobytes() and by_names.dy.tobytes() == by_numbers.dy.tobytes()
numbered = row(f"CSV by numbers ({csv_rows} rows)", numbers, csv_rows)
named = row("CSV by header names", names, csv_rows)

light = fits_file(fits_rows)
ours, reading = timed(lambda: zeltrovan.read(light))
theirs, (t, y, dy) = timed(lambda: astropy_read(light))
assert reading.t.tobytes() == t.tobytes() and reading.y.tobytes() == y.tobytes() and reading.dy.tobytes() == dy.tobytes()
zeltrovan_median = row(f"FITS zeltrovan.read ({fits_rows} rows)", ours, fits_rows)
astropy_median = row("FITS astropy + numpy masking", theirs, fits_rows)

if group_rows and group_series:
    table, listed, grouped_rows = group_files(group_rows, group_series)
    # The two sides in turn, a pair a repeat, so that the load of a shared machine drifting
    # between them does not make the ratio.
    grouped, apart = [], []
    for _ in range(repeats):
        seconds, by_group = timed_once(lambda: run_batch("--group-by", "object", table))
        grouped.append(seconds)
        seconds, by_file = timed_once(lambda: run_batch("--files-from", listed))
        apart.append(seconds)
    # The same points and skipped counts a series, whichever way it was read.
    assert [line.split("\t")[2:] for line in by_group] == [line.split("\t")[1:] for line in by_file]
    group_median = row(f"--group-by ({grouped_rows} rows, {group_series} series)", grouped, grouped_rows)
    files_median = row(f"the same in {group_series} files", apart, grouped_rows)

print()
print(f"named / numbered CSV speed: {numbered / named:.2f} (budget >= 0.8)")
print(f"FITS speed-up over astropy: {astropy_median / zeltrovan_median:.2f} (budget >= 2)")
if group_rows and group_series:
    print(f"--group-by / files rows a second: {files_median / group_median:.2f} (budget >= 1)")
