"""Runs zeltrovan-batch without --scan on two real series that Debian's statsmodels ships: the
yearly sunspot numbers (1700-2008) must give the 11-year cycle within 0.3 years, and the weekly
Mauna Loa CO2 (1958-2001, its missing weeks written as nan and skipped) must give one year
within 0.01 with --detrend 2, and without it either the year or a trend peak that is flagged
and not significant. Exits 77 (skipped) where statsmodels is not installed.

usage: real_data_check.py ZELTROVAN_BATCH
"""
import json
import math
import os
import subprocess
import sys
import tempfile

try:
    import statsmodels.api as sm
except ImportError:
    print("statsmodels is not installed: skipped")
    sys.exit(77)

batch = sys.argv[1]
failures = []


def first_row(path, *options):
    done = subprocess.run([batch, "--fields", "1,2", "--method", "lomb-scargle", "--format", "json", "--summary",
                           *options, path], capture_output=True, env=dict(os.environ, LC_ALL="C"))
    lines = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
    if done.returncode != 0 or len(lines) < 2:
        failures.append(f"{path} {options}: exit {done.returncode}, {done.stderr.decode('utf-8')}")
        return None
    return lines[0]


def check(condition, what):
    if not condition:
        failures.append(what)


with tempfile.TemporaryDirectory() as folder:
    sunspots = sm.datasets.sunspots.load_pandas().data
    sunspots_path = os.path.join(folder, "sunspots.txt")
    with open(sunspots_path, "w") as out:
        out.writelines(f"{year:g} {value:g}\n" for year, value in zip(sunspots.YEAR, sunspots.SUNACTIVITY))
    row = first_row(sunspots_path)
    if row is not None:
        print(f"sunspots: {row['fit_period']} +- {row['fit_period_error']} years, flags {row['flags']}")
        check(abs(row["fit_period"] - 11) <= 0.3, f"sunspots: period {row['fit_period']}, not 11 +- 0.3")
        check("even-cadence" in row["flags"], f"sunspots: flags {row['flags']} without even-cadence")

    co2 = sm.datasets.co2.load_pandas().data
    co2_path = os.path.join(folder, "co2.txt")
    with open(co2_path, "w") as out:
        for day, value in zip(co2.index, co2.co2):
            year = day.year + (day.dayofyear - 1) / 365.25
            out.write(f"{year:.6f} {'nan' if math.isnan(value) else f'{value:g}'}\n")
    row = first_row(co2_path)
    if row is not None:
        print(f"co2: {row['fit_period']} years, flags {row['flags']}, significant {row['significant']}")
        flagged = "beyond-span" in row["flags"] or "edge-of-grid" in row["flags"]
        check(abs(row["fit_period"] - 1) <= 0.01 or (flagged and row["significant"] == "no"),
              f"co2: period {row['fit_period']} with flags {row['flags']}, significant {row['significant']}")
    row = first_row(co2_path, "--detrend", "2")
    if row is not None:
        print(f"co2 with --detrend 2: {row['fit_period']} years")
        check(abs(row["fit_period"] - 1) <= 0.01, f"co2 with --detrend 2: period {row['fit_period']}, not 1 +- 0.01")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
