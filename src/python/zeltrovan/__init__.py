"""Periodic components of measured time series: ZELTROVAN's chain from Python.

The same core as the window and zeltrovan-batch, with the same numbers, bit for bit:

    import zeltrovan
    r = zeltrovan.read("examples/sine-period-1.txt")   # the function: r.t, r.y
    s = zeltrovan.spectrum(r.t, r.y, period=1.0)       # derivative, 3-sigma, offset, 21 periods
    s.best_period, s.best_amplitude

read() takes a data file as zeltrovan-batch does. derivative(), sigma(), offset(), spectrum()
and scan() run the chain on a function's arrays up to their step, like the batch tool's
--stage. summary() and survey() give the batch tool's summary rows, survey() for many files in
parallel; zeltrovan.dask spreads a survey over a Dask cluster.

Arrays returned are read-only views of the result's memory: no copy is made, and the result
stays alive as long as a view of it does. Long calls release the GIL and use the CPUs this
process may run on; a reading or survey stops at Ctrl-C (KeyboardInterrupt) between blocks of
a file and between files. What zeltrovan-batch reports (a step's message, a rejected option,
a failure) raises zeltrovan.Error; other messages come as the result's list `messages`.
"""

from __future__ import annotations

import numbers
import os

import numpy as np

from . import _zeltrovan
from ._zeltrovan import Error, Reading, Series, Spectrum

__version__ = _zeltrovan.__version__
__all__ = [
    "Error",
    "NotAvailable",
    "Reading",
    "Series",
    "Spectrum",
    "auto_grid",
    "columns",
    "derivative",
    "offset",
    "read",
    "scan",
    "sigma",
    "spectrum",
    "summary",
    "survey",
    "usable_cpus",
]

#: The fields of a summary row, in order: file, points, reading (none, M4 or M5), removed,
#: deriv_mean, best_period, best_amplitude, status (zeltrovan-batch's exit status for the
#: file), note (the message that stopped it or the failure's description).
columns = tuple(_zeltrovan.columns)

# The most trial periods a wide scan takes, and the bounds of a period, as zeltrovan-batch's.
_LARGEST_SCAN_COUNT = _zeltrovan.largest_scan_count
_SMALLEST_PERIOD, _LARGEST_PERIOD = _zeltrovan.period_bounds
_METHODS = ("derivative", "lomb-scargle")


class NotAvailable(Error, NotImplementedError):
    """A method this build of zeltrovan does not provide yet."""


def usable_cpus() -> int:
    """The CPUs this process may run on: its affinity mask and any cgroup CPU quota."""
    return _zeltrovan.usable_cpus()


def _box(value) -> str:
    """A box's text: text as typed, numbers as the shortest decimal that reads back to them."""
    if isinstance(value, str):
        return value
    if isinstance(value, numbers.Integral):
        return str(int(value))
    return repr(float(value))


def _reading_args(time_from, time_to, func_from, func_to, skip, fields, delimiter, decimal_separator):
    args = ["--time-from", _box(time_from), "--time-to", _box(time_to), "--func-from", _box(func_from),
            "--func-to", _box(func_to), "--skip", _box(skip)]
    if fields is not None:
        time_field, value_field = fields
        args += ["--fields", f"{int(time_field)},{int(value_field)}"]
    if delimiter is not None:
        args += ["--delimiter", delimiter]
    args += ["--decimal-separator", "." if decimal_separator is None else decimal_separator]
    return args


def auto_grid(t, samples_per_peak=5, nyquist_factor=5, minimum_frequency=None, maximum_frequency=None):
    """A wide scan's (from, to, count) for times t, by astropy's autofrequency rule.

    Frequencies (per time unit) step by 1 / (samples_per_peak * baseline) from
    minimum_frequency to maximum_frequency, by default nyquist_factor times the average
    Nyquist frequency, n / (2 * baseline); from and to are the periods of the highest and the
    lowest. The lowest is 1 / baseline by default, not astropy's half a step: beyond the
    series' span this method's amplitudes grow with the period. The count may exceed what a
    scan takes (10,000,000) for long, dense series: scan() then raises Error.
    """
    t = np.asarray(t, dtype=np.float64)
    baseline = float(t.max() - t.min()) if t.size else 0.0
    if not baseline > 0:
        raise ValueError("auto_grid needs at least two different times")
    step = 1 / (samples_per_peak * baseline)
    lowest = 1 / baseline if minimum_frequency is None else float(minimum_frequency)
    highest = nyquist_factor * 0.5 * t.size / baseline if maximum_frequency is None else float(maximum_frequency)
    count = 1 + int(round((highest - lowest) / step))
    return 1 / (lowest + step * (count - 1)), 1 / lowest, count


def _scan_args(periods, grid, t=None):
    """The wide scan's arguments: --scan for a grid, which the batch tool's parser checks, and
    the listed periods checked here."""
    if periods is not None and grid is not None:
        raise ValueError("give periods or grid, not both")
    if isinstance(grid, str):
        if grid != "auto" or t is None:
            raise ValueError(f"grid must be (from, to, count) or 'auto' (for arrays): {grid!r}")
        grid = auto_grid(t)
    if grid is not None:
        start, stop, count = grid
        return ["--scan", f"{_box(start)}:{_box(stop)}:{_box(count)}"], None
    if periods is not None:
        listed = np.ascontiguousarray(periods, dtype=np.float64)
        if listed.ndim != 1 or not 1 <= listed.size <= _LARGEST_SCAN_COUNT:
            raise ValueError(f"periods must be one-dimensional, 1 to {_LARGEST_SCAN_COUNT} of them")
        if not np.all((listed >= _SMALLEST_PERIOD) & (listed <= _LARGEST_PERIOD)):
            raise ValueError(f"periods must lie from {_SMALLEST_PERIOD:g} to {_LARGEST_PERIOD:g}")
        return [], listed
    return [], None


def _check_method(method):
    if method not in _METHODS:
        raise ValueError(f"method must be one of {', '.join(_METHODS)}: {method!r}")
    if method != "derivative":
        raise NotAvailable(f"method {method!r} is not available in this build of zeltrovan")


def read(path, *, time_from=1, time_to=9, func_from=11, func_to=18, skip=0, fields=None, delimiter=None,
         decimal_separator=None) -> Reading:
    """Read a data file's (time, value) lines into the function, as zeltrovan-batch reads it.

    path is opened as given (relative to the current directory). The options are the
    window's boxes, as text or numbers: time_from/time_to and func_from/func_to are the
    1-based character positions of the fields (the last ones may be "EOL"), skip the leading
    lines to ignore. fields=(T, F) reads the time from field T and the value from field F
    (from 1) instead, separated by blanks and tabs or by each delimiter byte. The decimal
    separator is '.' unless decimal_separator gives another.

    Returns a Reading: t and y, read-only views; end is 'none', 'M4' (stopped at a
    decreasing time) or 'M5' (at a line that did not convert), message the message of such
    an end. Raises Error with the batch tool's description when a setting is wrong or the
    file cannot be read; KeyboardInterrupt between blocks of a long file.
    """
    args = _reading_args(time_from, time_to, func_from, func_to, skip, fields, delimiter, decimal_separator)
    return _zeltrovan.read(args + ["--", os.fspath(path)])


def _chain(stage, t, y, period=1.0, grid=None, periods=None, threads=None):
    scan_args, listed = _scan_args(periods, grid, t)
    args = ["--stage", stage, "--period", _box(period)] + scan_args
    return _zeltrovan.chain(args, t, y, listed, 0 if threads is None else int(threads))


def derivative(t, y) -> Series:
    """The finite-difference derivative of the function (t, y) (value units per time unit).

    t (ascending) and y are array-likes of floats, taken without a copy when contiguous
    float64. Each point stands at the left end of its interval, so there is one point fewer.
    Raises Error when fewer than two points are given or two neighbouring times are equal.
    """
    return _chain("derivative", t, y)


def sigma(t, y) -> Series:
    """The derivative of the function (t, y) without its points beyond three standard
    deviations of its mean; removed and deriv_mean say what the filter did."""
    return _chain("sigma", t, y)


def offset(t, y) -> Series:
    """The filtered derivative of the function (t, y) less its mean: the residuals the
    period scans correlate."""
    return _chain("offset", t, y)


def spectrum(t, y, period=1.0) -> Spectrum:
    """The whole chain on the function (t, y): amplitudes at 21 trial periods from 0.8 to 1.2
    times the central period (time units).

    period is the box's text or a number (written as the shortest decimal that reads back to
    it, read with '.' as the decimal separator). Raises Error when the text is not a number.
    """
    return _chain("spectrum", t, y, period=period)


def scan(t, y, periods=None, grid=None, *, method="derivative", threads=None) -> Spectrum:
    """The whole chain on the function (t, y), then amplitudes at many trial periods.

    periods lists the trial periods (time units, from 1e-150 to 1e150, any order);
    grid=(from, to, count) takes count periods from `from` to `to`, evenly spaced in frequency
    (zeltrovan-batch's --scan, whose checks raise Error with status 2); grid="auto" takes
    auto_grid(t). threads caps the threads of the scan (default: every usable CPU). method
    "derivative" is the window's correlation of the derivative's residuals;
    "lomb-scargle" raises NotAvailable in this build.
    """
    _check_method(method)
    if grid is None and periods is None:
        raise ValueError("scan needs periods or grid; spectrum() scans the 21 around a central period")
    return _chain("spectrum", t, y, grid=grid, periods=periods, threads=threads)


def _survey_rows(paths, jobs=None, *, time_from=1, time_to=9, func_from=11, func_to=18, skip=0, fields=None,
                 delimiter=None, decimal_separator=None, period=1.0, periods=None, grid=None,
                 method="derivative"):
    _check_method(method)
    files = [os.fspath(path) for path in paths]
    if not files:
        return []
    args = _reading_args(time_from, time_to, func_from, func_to, skip, fields, delimiter, decimal_separator)
    scan_args, listed = _scan_args(periods, grid)
    args += ["--period", _box(period)] + scan_args + ["--"] + files
    rows = _zeltrovan.survey(args, 0 if jobs is None else int(jobs), listed)
    return [dict(zip(columns, row)) for row in rows]


def _table(rows):
    """A pandas DataFrame of the rows, when pandas imports; the list of dicts otherwise."""
    try:
        import pandas
    except ImportError:
        return rows
    return pandas.DataFrame(rows, columns=list(columns))


def summary(path, **options) -> dict:
    """zeltrovan-batch's summary row of one file as a dict of columns.

    options are read()'s, and period (the 21 around it), periods or grid (a wide scan, as in
    scan()). A step that stops, a partial reading or a failure is the row's status and note,
    never an exception.
    """
    return _survey_rows([path], 1, **options)[0]


def survey(paths, jobs=None, **options):
    """Summary rows of many files, in the order given, `jobs` files at once (default: the
    usable CPUs). options as in summary().

    Returns a pandas DataFrame with the columns of `columns` when pandas imports, a list of
    dicts otherwise. One file's failure is its row and never stops the others;
    KeyboardInterrupt stops the survey between files.
    """
    return _table(_survey_rows(list(paths), jobs, **options))
