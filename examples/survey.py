#!/usr/bin/python3
"""Surveys data files with the zeltrovan module and prints each file's best frequency with its
significance: the summary row of one file, its components, then the survey's table of them all.
The type stubs know each row's keys and value types: `python3 -m mypy --strict` checks this
script.

usage: examples/survey.py [DATA_FILE...]
(default: examples/sine-period-1.txt beside this script)
"""
import pathlib
import sys
from typing import assert_type

import zeltrovan

here = pathlib.Path(__file__).resolve().parent
files = [pathlib.Path(name) for name in sys.argv[1:]] or [here / "sine-period-1.txt"]
grid = (0.5, 2.0, 3000)

row = zeltrovan.summary(files[0], method="lomb-scargle", grid=grid)
assert_type(row, "zeltrovan.SummaryRow")
# A file that stopped has no best period: the stubs make the check necessary.
if row["best_period"] is None:
    print(f"{row['file']}: status {row['status']}, {row['note']}")
else:
    print(f"{row['file']}: best frequency {1 / row['best_period']:.4f}, false-alarm probability {row.get('fap')}")

components = zeltrovan.summary(files[0], method="lomb-scargle", grid=grid, components=2)
assert_type(components, "list[zeltrovan.SummaryRow]")
amplitudes = [component.get("fit_amplitude") for component in components]
print(f"{len(components)} component(s), amplitudes {amplitudes}")

table = zeltrovan.survey(files, method="lomb-scargle", grid=grid)
print(table[["file", "best_period", "fap", "status"]].to_string(index=False))
