"""Summary rows as a pandas DataFrame whose columns have one type whatever the rows hold: float64
with NaN for a missing number, nullable Int64 for counts, a categorical reading; text as objects
with None where empty."""

from __future__ import annotations

import json
import os

from . import _zeltrovan

#: How a reading ends, the categories of the column reading.
READING_ENDS = ("none", "M4", "M5", "cancelled", "header")

def table(rows, names):
    """A pandas DataFrame of the rows (dicts), the columns names in their order, when pandas
    imports; the list of dicts otherwise."""
    try:
        import pandas
    except ImportError:
        return rows
    import numpy

    # Built from numpy arrays rather than through pandas' inference: a Dask survey builds one
    # table a partition, where the inference's cost a column would outweigh the rows.
    reading = pandas.CategoricalDtype(READING_ENDS)
    codes = {end: code for code, end in enumerate(READING_ENDS)}
    columns = {}
    for name in names:
        kind = _zeltrovan.column_types.get(name, "text")
        cells = [row.get(name) for row in rows]
        if name == "reading":
            columns[name] = pandas.Categorical.from_codes(numpy.array([codes.get(cell, -1) for cell in cells],
                                                                      dtype=numpy.int8), dtype=reading)
        elif kind == "real":
            columns[name] = numpy.array([numpy.nan if cell is None else cell for cell in cells], dtype=numpy.float64)
        elif kind == "integer":
            missing = numpy.array([cell is None for cell in cells], dtype=bool)
            values = numpy.array([0 if cell is None else cell for cell in cells], dtype=numpy.int64)
            columns[name] = pandas.arrays.IntegerArray(values, missing)
        else:
            texts = numpy.empty(len(cells), dtype=object)
            texts[:] = cells
            columns[name] = texts
    return pandas.DataFrame(columns, columns=list(names))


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
