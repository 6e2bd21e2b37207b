"""Periodic components of measured time series: ZELTROVAN's chain from Python.

The same core as the window and zeltrovan-batch, with the same numbers, bit for bit:

    import zeltrovan
    r = zeltrovan.read("examples/sine-period-1.txt")   # the function: r.t, r.y
    s = zeltrovan.spectrum(r.t, r.y, period=1.0)       # derivative, 3-sigma, offset, 21 periods
    s.best_period, s.best_amplitude

read() takes a data file as zeltrovan-batch does. derivative(), sigma(), offset(), spectrum()
and scan() run the chain on a function's arrays up to their step, like the batch tool's
--stage; scan(method="lomb-scargle") is the generalized Lomb-Scargle periodogram of the values,
and window() the spectral window of the sampling. summary() and survey() give the batch tool's
summary rows, survey() for many files in parallel, with its false-alarm probabilities, refit
and prewhitening (method, bootstrap, components); zeltrovan.dask spreads a survey over a Dask
cluster.

Arrays returned are read-only views of the result's memory: no copy is made, and the result
stays alive as long as a view of it does. Long calls release the GIL and use the CPUs this
process may run on; a reading or survey stops at Ctrl-C (KeyboardInterrupt) between blocks of
a file and between files. Other messages come as the result's list `messages`.

Every mistake raises one type, zeltrovan.Error, a ValueError, whichever call finds it and
whether the batch tool's parser or the module checks it; its attribute status is
zeltrovan-batch's exit status for the same mistake and str() its description:

    status 2  a bad argument value: an option, a grid, periods, a method, a count, the arrays
              (unequal lengths, not finite, decreasing times), or a scan whose periods would
              not fit in the memory the process may use, refused before any file is read
    status 1  a step that stopped on the data with its message (too few points, equal times)
    status 3  a failure: a file that cannot be opened or read, memory running out

A summary or survey row carries its file's status 1 or 3 instead of raising. An argument of
the wrong type (a string where an array goes, an unknown keyword) is a TypeError, as in any
Python function.
"""

from __future__ import annotations

import numbers
import os

import numpy as np

from . import _zeltrovan
from ._zeltrovan import Error, Folded, Reading, Series, Spectrum

__version__ = _zeltrovan.__version__
__all__ = [
    "Error",
    "Folded",
    "Reading",
    "Series",
    "Spectrum",
    "box_columns",
    "columns",
    "derivative",
    "fold",
    "offset",
    "periodogram_columns",
    "read",
    "read_catalogue",
    "scan",
    "sigma",
    "spectrum",
    "summary",
    "survey",
    "survey_table",
    "usable_cpus",
    "window",
]

#: The fields of a summary row, in order: file, points, reading (none, M4, M5 or header), removed,
#: deriv_mean, best_period, best_amplitude, status (zeltrovan-batch's exit status for the
#: file), note (the message that stopped it or the failure's description). Read by fields,
#: a row has skipped after points: the blank, comment and missing-value lines left out.
columns = tuple(_zeltrovan.columns)

#: The fields of a summary row when the periodogram runs (method, bootstrap or components
#: given): columns with component, power, fap, fap_bootstrap, snr, snr_median, significant, flags,
#: fit_period, fit_period_error, fit_amplitude, fit_amplitude_error, fit_phase and fit_phase_error
#: between best_amplitude and status, one row a component.
periodogram_columns = tuple(_zeltrovan.periodogram_columns)

#: The fields of a summary row of the box search (method "bls"): columns with component,
#: power, period, duration, depth, depth_error, depth_snr, transit_time, log_likelihood,
#: transit_count and odd_even_sigma between best_amplitude and status, one row a box.
box_columns = tuple(_zeltrovan.box_columns)

# The most trial periods a wide scan takes, and the bounds of a period, as zeltrovan-batch's.
_LARGEST_SCAN_COUNT = _zeltrovan.largest_scan_count
_SMALLEST_PERIOD, _LARGEST_PERIOD = _zeltrovan.period_bounds

# The window's boxes' defaults (texts), the same as zeltrovan-batch's.
_BOX = _zeltrovan.box_defaults


def usable_cpus() -> int:
    """The CPUs this process may run on: its affinity mask and any cgroup CPU quota."""
    return _zeltrovan.usable_cpus()


def _mistake(description):
    """The Error of a bad argument value, with zeltrovan-batch's status for an option it rejects."""
    error = Error(description)
    error.status = 2
    return error


def _box(value) -> str:
    """A box's text: text as typed, numbers as the shortest decimal that reads back to them."""
    if isinstance(value, str):
        return value
    if isinstance(value, numbers.Integral):
        return str(int(value))
    return repr(float(value))


def _field(field) -> str:
    """A field of fields=: a header's name as given, a number as its digits; nothing else, so a
    fractional number is not cut to a field nor taken for a name."""
    if isinstance(field, str):
        return field
    if isinstance(field, numbers.Integral):
        return str(int(field))
    raise _mistake(f"--fields takes field numbers or names, not {field!r}")


def _reading_args(time_from, time_to, func_from, func_to, skip, fields, delimiter, decimal_separator,
                  line_ends=None, missing=None, hdu=None, quality=None):
    args = ["--time-from", _box(time_from), "--time-to", _box(time_to), "--func-from", _box(func_from),
            "--func-to", _box(func_to), "--skip", _box(skip)]
    if fields is not None:
        args += ["--fields", ",".join(_field(field) for field in fields)]
    if delimiter is not None:
        args += ["--delimiter", delimiter]
    for name, value in (("--line-ends", line_ends), ("--missing", missing), ("--hdu", hdu),
                        ("--quality", quality)):
        if value is not None:
            args += [name, _box(value)]
    args += ["--decimal-separator", "." if decimal_separator is None else decimal_separator]
    return args


def _scan_args(periods, grid):
    """The wide scan's arguments: --scan for a grid, which the batch tool's parser checks, and
    the listed periods checked here."""
    if periods is not None and grid is not None:
        raise _mistake("give periods or grid, not both")
    if isinstance(grid, str):
        # "auto" or "auto:S:Q": --scan's automatic grid, from each function's own times.
        return ["--scan", grid], None
    if grid is not None:
        try:
            start, stop, count = grid
        except ValueError:
            raise _mistake("grid must be (from, to, count), 'auto' or 'auto:S:Q'") from None
        return ["--scan", f"{_box(start)}:{_box(stop)}:{_box(count)}"], None
    if periods is not None:
        listed = np.ascontiguousarray(periods, dtype=np.float64)
        if listed.ndim != 1 or not 1 <= listed.size <= _LARGEST_SCAN_COUNT:
            raise _mistake(f"periods must be one-dimensional, 1 to {_LARGEST_SCAN_COUNT} of them")
        if not np.all((listed >= _SMALLEST_PERIOD) & (listed <= _LARGEST_PERIOD)):
            raise _mistake(f"periods must lie from {_SMALLEST_PERIOD:g} to {_LARGEST_PERIOD:g}")
        return [], listed
    return [], None


def _named_args(**values):
    """The options given by keyword, --NAME VALUE each (method, bootstrap, seed, components,
    block, detrend, segments, snr_width as --snr-width, epoch, jobs, terms), for the batch tool's parser
    to check: an unknown method, or a count that is not a whole number within its range, raises
    Error with status 2."""
    args = []
    for name, value in values.items():
        if isinstance(value, (list, tuple, np.ndarray)):
            args += ["--" + name.replace("_", "-"), ",".join(_box(v) for v in value)]
        elif value is not None:
            args += ["--" + name.replace("_", "-"), _box(value)]
    return args


def _threads(threads):
    """The threads of a scan as the extension takes them: 0 for every usable CPU."""
    if threads is None:
        return 0
    if not isinstance(threads, numbers.Integral) or not 1 <= threads < 2**32:
        raise _mistake(f"threads must be a whole number from 1, not {threads!r}")
    return int(threads)


def read(path, *, time_from=_BOX["time_from"], time_to=_BOX["time_to"],
         func_from=_BOX["func_from"], func_to=_BOX["func_to"], skip=_BOX["skip"], fields=None, delimiter=None,
         decimal_separator=None, line_ends=None, missing=None, hdu=None, quality=None) -> Reading:
    """Read a data file's (time, value) lines into the function, as zeltrovan-batch reads it.

    path is opened as given (relative to the current directory). The options are the
    window's boxes, as text or numbers: time_from/time_to and func_from/func_to are the
    1-based character positions of the fields (the last ones may be "EOL"), skip the leading
    lines to ignore; line_ends "any" ends their lines at a line feed alone too (default "cr").
    fields=(T, F) reads the time from field T and the value from field F (from 1, or a name
    of the header line, the first line that is not blank or a comment, in any letter case)
    instead, separated by blanks and tabs or by each delimiter byte; fields=(T, F, E) reads
    each value's error from field E too (for the Lomb-Scargle, the refit and the window of
    summary() and survey(); a line whose error is not a positive number ends the reading,
    M5). Blank lines, '#' comments and rows whose time, value or error is empty, nan, null or
    NA are left out and counted (missing="skip", the default), or end the reading as a bad
    line (missing="stop"). The decimal separator is '.' unless decimal_separator gives
    another.

    A FITS file (recognised by its first bytes, also gzip-compressed) is read from its first
    table, or from hdu (its number, 0 the primary HDU, or its EXTNAME): the columns TIME and
    PDCSAP_FLUX, SAP_FLUX or FLUX (the first of them there) with its _ERR as dy, or those
    fields names or numbers; rows whose QUALITY is not 0 are left out unless quality="any",
    rows whose numbers are not finite as missing values.

    Returns a Reading: t and y, read-only views, dy the errors (None without an error
    field), skipped the lines left out; end is 'none', 'M4' (stopped at a decreasing time)
    or 'M5' (at a line that did not convert), message the message of such an end, or for a
    whole reading the batch tool's lines about the file (such as the hint for a file whose
    lines end in a line feed alone). Raises Error with the batch tool's description when a
    setting is wrong, the header lacks a named field (status 1) or the file cannot be read;
    KeyboardInterrupt between blocks of a long file.
    """
    args = _reading_args(time_from, time_to, func_from, func_to, skip, fields, delimiter, decimal_separator,
                         line_ends, missing, hdu, quality)
    return _zeltrovan.read(args + ["--", os.fspath(path)])


def _chain(stage, t, y, period=_BOX["period"], grid=None, periods=None, threads=None, method=None, dy=None,
           terms=None, **box):
    scan_args, listed = _scan_args(periods, grid)
    period_args = [] if period is None else ["--period", _box(period)]
    args = ["--stage", stage] + period_args + scan_args + _named_args(method=method, terms=terms, **box)
    return _zeltrovan.chain(args, t, y, dy, listed, _threads(threads))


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


def spectrum(t, y, period=_BOX["period"]) -> Spectrum:
    """The whole chain on the function (t, y): amplitudes at 21 trial periods from 0.8 to 1.2
    times the central period (time units).

    period is the box's text or a number (written as the shortest decimal that reads back to
    it, read with '.' as the decimal separator). Raises Error when the text is not a number.
    """
    return _chain("spectrum", t, y, period=period)


def scan(t, y, periods=None, grid=None, *, method="derivative", dy=None, threads=None, terms=None,
         durations=None, oversample=None, objective=None, bins=None, covers=None) -> Spectrum:
    """Amplitudes of the function (t, y) at many trial periods, as zeltrovan-batch --stage
    spectrum with --method, --scan or --scan-periods.

    periods lists the trial periods (time units, from 1e-150 to 1e150, any order);
    grid=(from, to, count) takes count periods from `from` to `to`, evenly spaced in frequency
    (--scan, whose checks raise Error with status 2); grid="auto" (or "auto:S:Q") is --scan
    auto: astropy's autofrequency rule on t's span and sampling, S samples a peak and Nyquist
    factor Q (default 5 and 5), starting at the span's frequency for the derivative method,
    below which its amplitudes grow with the period whatever the data. threads caps the
    threads of the scan (default: every usable CPU).

    method "derivative" is the window's chain (derivative, three-sigma filter, offset removal)
    and its correlation scan; "lomb-scargle" the generalized Lomb-Scargle periodogram of the
    values themselves, which also gives `power`, on the automatic grid when neither periods
    nor grid is given. dy, the values' errors (positive, one a value), weighs it by 1 / dy**2,
    as an error field (--fields T,F,E) does; the derivative method does not use them. terms
    (1 to 10) is --terms: the Lomb-Scargle of a model of that many harmonics.

    method "bls" is the box least-squares search of transits (zeltrovan-batch --method bls):
    `amplitude` is each period's best box depth, `power` its objective ("likelihood", the
    default, or "snr"), over the durations (a sequence; default five from 1 % to 10 % of the
    shortest period) and epochs a duration over oversample (default 10) apart; without periods
    or grid the periods are astropy's autoperiod from the durations. method "pdm" gives
    Stellingwerf's theta (bins phase bins, default 10, each set taken covers times, default 2)
    and "ce" the conditional entropy (bins=(P, M) phase and value bins, default (10, 5)), as
    both `amplitude` and `power`; the period is the lowest's, best_period.
    """
    if grid is None and periods is None and method == "derivative":
        raise _mistake("scan needs periods or grid; spectrum() scans the 21 around a central period")
    return _chain("spectrum", t, y, grid=grid, periods=periods, threads=threads, method=method, dy=dy,
                  terms=terms, durations=durations, oversample=oversample, objective=objective, bins=bins,
                  covers=covers)


def fold(t, y, period=None, *, terms=None, dy=None, periods=None, grid=None, threads=None) -> Folded:
    """The points folded for a phase diagram, as zeltrovan-batch --stage fold: phase, value
    and model (the fitted shape of `terms` harmonics) of each point, sorted by phase; at period
    when given, else at the Lomb-Scargle's refitted best period on the grid scan() takes.
    """
    return _chain("fold", t, y, period=period, grid=grid, periods=periods, threads=threads, method="lomb-scargle",
                  dy=dy, terms=terms)


def window(t, dy=None, periods=None, grid=None, *, threads=None) -> Spectrum:
    """The spectral window of the times t (zeltrovan-batch --stage window): the amplitude
    spectrum of the sampling alone, weighted by 1 / dy**2 when errors are given, 1 at
    frequency 0, on the trial periods of periods or grid as in scan() (the automatic grid
    when neither is given). A peak of the window at a frequency is where a signal's aliases
    stand away from it."""
    t = np.ascontiguousarray(t, dtype=np.float64)
    return _chain("window", t, np.zeros_like(t), grid=grid, periods=periods, threads=threads, dy=dy)


def _survey_rows(paths, jobs=None, *, time_from=_BOX["time_from"], time_to=_BOX["time_to"],
                 func_from=_BOX["func_from"], func_to=_BOX["func_to"], skip=_BOX["skip"], fields=None,
                 delimiter=None, decimal_separator=None, period=_BOX["period"], periods=None, grid=None,
                 method=None, bootstrap=None, seed=None, components=None, block=None, detrend=None,
                 segments=None, snr_width=None, epoch=None, terms=None, line_ends=None, missing=None,
                 hdu=None, quality=None, durations=None, oversample=None, objective=None, bins=None,
                 covers=None, group_by=None, catalogue=()):
    """The columns and the rows (dicts) of zeltrovan-batch's summary of the files; catalogue is
    the arguments that also write them into one."""
    files = [os.fspath(path) for path in paths]
    args = list(catalogue)
    args += _reading_args(time_from, time_to, func_from, func_to, skip, fields, delimiter, decimal_separator,
                          line_ends, missing, hdu, quality)
    scan_args, listed = _scan_args(periods, grid)
    args += ["--period", _box(period)] + scan_args
    args += _named_args(method=method, bootstrap=bootstrap, seed=seed, components=components, block=block,
                        detrend=detrend, segments=segments, snr_width=snr_width, epoch=epoch, jobs=jobs,
                        terms=terms, durations=durations, oversample=oversample, objective=objective,
                        bins=bins, covers=covers)
    if group_by is not None:
        args += ["--group-by", _box(group_by)]
    if not files:
        # The parser wants a file; none is opened, and the options and the plan are checked all
        # the same.
        return _zeltrovan.survey(args + ["--", "(none)"], listed)[0], []
    return _zeltrovan.survey(args + ["--"] + files, listed)


def _table(rows, names=columns):
    """A pandas DataFrame of the rows, when pandas imports; the list of dicts otherwise."""
    try:
        import pandas
    except ImportError:
        return rows
    return pandas.DataFrame(rows, columns=list(names))


def summary(path, **options):
    """zeltrovan-batch's summary row of one file as a dict of columns.

    options are read()'s, and period (the 21 around it), periods or grid (a wide scan, as in
    scan()). A step that stops, a partial reading or a failure is the row's status and note,
    never an exception.

    method ("derivative" or "lomb-scargle"), bootstrap (N draws of (value, error) pairs with
    replacement onto the times), seed (the draws' seed, default 20090101) and components (1 to 100
    prewhitened components) are zeltrovan-batch's --method, --bootstrap, --seed and
    --components: with any of them the row has the columns of periodogram_columns (the
    false-alarm probabilities, S/N, significant, flags, the least-squares refit with its
    errors and the residuals' colour). block (points or "auto"), detrend (degree 0 to 10),
    segments (a gap), snr_width (a frequency) and epoch (a time or "mean") are --block,
    --detrend, --segments, --snr-width and --epoch. With
    components the result is a list of such dicts, one a component found (fewer than asked
    when prewhitening stops at noise, the last row's note saying so). terms (1 to 10) is
    --terms: the rows then also carry terms, peak_to_peak and relation.

    method "bls" with durations, oversample and objective (as in scan()) is the box search:
    the row has the columns of box_columns, and with components one row a box, each found
    among the points outside the earlier ones. method "pdm" or "ce" with bins and covers (as
    in scan()) gives columns with power, the lowest statistic, at best_period.

    group_by (a field's number or a name of the header line, with fields) reads a table of
    many series as survey_table() does: the result is then the list of their rows.
    """
    rows = _survey_rows([path], 1, **options)[1]
    return rows if options.get("components") is not None or options.get("group_by") is not None else rows[0]


def survey_table(path, group_by, jobs=None, **options):
    """Summary rows of the many series of one delimited table, told apart by the field
    group_by (its number, or a name of the header line, with fields naming or numbering the
    others): zeltrovan-batch's --group-by. One row a series, as the series in a file of its own
    would give, in the order the series first appear, with the column series (its key) after
    file; jobs as in survey() (the series then share the CPUs it leaves the table), and options
    as in summary().

    A table that cannot be split into series (no such field, more than 100,000 series, rows
    of the series alternating more than 10**6 times, a compressed file) is one row with
    status 1 and the reason as its note. Returns a pandas DataFrame when pandas imports, a list
    of dicts otherwise.
    """
    names, rows = _survey_rows([path], jobs, group_by=group_by, **options)
    return _table(rows, names)


def survey(paths, jobs=None, output=None, **options):
    """Summary rows of many files, in the order given, `jobs` files at once (zeltrovan-batch's
    --jobs, 1 to 4096; default: the usable CPUs, fewer where their memory would not fit).
    options as in summary(). A wide scan whose periods alone would not fit in the memory the
    process may use raises Error (status 2) with the batch tool's text before any file is read.

    Returns a pandas DataFrame with the columns of `columns` (of `periodogram_columns` when
    method, bootstrap or components is given, one row a component found) when pandas
    imports, a list of dicts otherwise. One file's failure is its row and never stops the
    others; KeyboardInterrupt stops the survey between files.

    With output (a path), the rows also go into the catalogue there, as zeltrovan-batch
    --format sqlite --output writes it (read_catalogue reads it back); a catalogue that cannot
    be written raises Error (status 3).
    """
    catalogue = ["--summary", "--format", "sqlite", "--output", os.fspath(output)] if output is not None else []
    names, rows = _survey_rows(list(paths), jobs, catalogue=catalogue, **options)
    return _table(rows, names)


def read_catalogue(path):
    """The rows of a catalogue that zeltrovan-batch --format sqlite --output path wrote: the
    summary's columns, then size, modified_ns and options, each value of its column's type
    (None where empty). A pandas DataFrame when pandas imports, a list of dicts otherwise. It
    may be read while a survey writes it: the rows of the batches committed so far.
    """
    import sqlite3

    # Read-only, so that no reader can take a writer's lock or leave a journal of its own.
    try:
        database = sqlite3.connect(f"file:{os.fspath(path)}?mode=ro", uri=True)
    except sqlite3.Error as failure:
        error = Error(f"cannot read the catalogue {os.fspath(path)!r}: {failure}")
        error.status = 3
        raise error from None
    try:
        declared = {name: kind for _, name, kind, *_ in database.execute("PRAGMA table_info(rows)")}
        cursor = database.execute("SELECT * FROM rows ORDER BY rowid")
        names = [column[0] for column in cursor.description]
        rows = [dict(zip(names, row)) for row in cursor]
    except sqlite3.Error as failure:
        error = Error(f"cannot read the catalogue {os.fspath(path)!r}: {failure}")
        error.status = 3
        raise error from None
    finally:
        database.close()
    try:
        import pandas
    except ImportError:
        return rows
    # Each column of its declared type; whole numbers stay whole beside empty fields, where a
    # float would round a modified_ns.
    types = {"INTEGER": "Int64", "REAL": "float64"}
    frame = pandas.DataFrame(rows, columns=names, dtype=object)
    return frame.astype({name: types[declared[name]] for name in names if declared.get(name) in types})
