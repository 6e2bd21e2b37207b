"""Summary rows as a pandas DataFrame whose columns have one type whatever the rows hold: float64
with NaN for a missing number, nullable Int64 for counts, a categorical reading; text as objects
with None where empty."""

from __future__ import annotations

import json
import os

from . import _zeltrovan

#: How a reading ends, the categories of the column reading.
READING_ENDS = ("none", "M4", "M5", "cancelled", "header")

_TYPES = {"integer": "Int64", "real": "float64"}


def table(rows, names):
    """A pandas DataFrame of the rows (dicts), the columns names in their order, when pandas
    imports; the list of dicts otherwise."""
    try:
        import pandas
    except ImportError:
        return rows
    columns = {}
    for name in names:
        kind = _zeltrovan.column_types.get(name, "text")
        cells = [row.get(name) for row in rows]
        if name == "reading":
            columns[name] = pandas.Categorical(cells, categories=READING_ENDS)
        elif kind in _TYPES:
            columns[name] = pandas.array([None if cell is None else cell for cell in cells], dtype=_TYPES[kind])
        else:
            columns[name] = pandas.Series(cells, dtype=object)
    frame = pandas.DataFrame(columns, columns=list(names))
    # An empty float column comes out of pandas.array as float64 already; NaN stands for None.
    return frame.astype({name: "float64" for name in names if _zeltrovan.column_types.get(name) == "real"})


def read_json(path):
    """The rows of zeltrovan-batch --format json: each line an object, the last, which holds the
    run's messages and status instead of a row, left out."""
    rows = []
    names = None
    with open(os.fspath(path), encoding="utf-8", errors="surrogateescape") as lines:
        for line in lines:
            if not line.strip():
                continue
            row = json.loads(line)
            if "file" not in row and set(row) <= {"messages", "status"}:
                continue
            names = names or list(row)
            rows.append(row)
    return table(rows, names or list(_zeltrovan.columns))
