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
cluster. periodogram() gives arrays all that a file's summary row gives, as an object:

    p = zeltrovan.periodogram(t, y, dy)                # Lomb-Scargle on the automatic grid
    p.frequency, p.power, p.best(), p.false_alarm_probability(), p.refit(), p.prewhiten(3)

and summary() and survey() take (t, y[, dy]) arrays beside paths.

Arrays returned are read-only views of the result's memory: no copy is made, and the result
stays alive as long as a view of it does. Long calls release the GIL and use the CPUs this
process may run on; Ctrl-C (KeyboardInterrupt) stops any of them within a second (between
blocks of a reading or a scan, bootstrap draws, components and files), its threads ended.
Other messages come as the result's list `messages` of Message: English str with code and
original.

Every mistake raises one type, zeltrovan.Error, a ValueError, whichever call finds it and
whether the batch tool's parser or the module checks it. str() is its English description,
code a stable name of what went wrong ("M4", "M5", "no-data", "equal-times", "bad-position",
"bad-period", "bad-option", "cannot-open", "out-of-memory", ...), original the words
zeltrovan-batch prints for it (the window's own, Russian, for the messages of its steps), and
status zeltrovan-batch's exit status for the same mistake:

    status 2  a bad argument value: an option, a grid, periods, a method, a count, the arrays
              (unequal lengths, not finite, decreasing times), or a scan whose periods would
              not fit in the memory the process may use, refused before any file is read
    status 1  a step that stopped on the data with its message (too few points, equal times)
    status 3  a failure: a file that cannot be opened or read, memory running out

A data file that cannot be opened raises the matching OSError as well, with errno and
filename: FileNotFoundError, PermissionError, IsADirectoryError (each also a zeltrovan.Error
of status 3). A summary or survey row carries its file's status 1 or 3 instead of raising,
with the English text in reason beside the note. An argument of the wrong type (complex,
boolean or non-numeric arrays, a fraction where a count goes, a string where a list of paths
goes, an unknown keyword) is a TypeError naming it, as in any Python function.

Arrays may be numpy arrays, lists, pandas Series or astropy Quantities; a Quantity's values are
taken in its unit (frequencies and periods converted to t's), and periodogram()'s results carry
the units back. An astropy Time is taken through time_format ("jd" by default: days).
"""

from __future__ import annotations

import errno
import numbers
import os
import stat

import numpy as np

from . import _inputs, _tables, _zeltrovan
from ._inputs import mistake as _mistake
from ._periodogram import Periodogram
from ._zeltrovan import Error, Folded, Reading, Series, Spectrum

__version__ = _zeltrovan.__version__
__all__ = [
    "Error",
    "Folded",
    "Message",
    "Periodogram",
    "Reading",
    "Series",
    "Spectrum",
    "box_columns",
    "columns",
    "derivative",
    "fold",
    "offset",
    "periodogram",
    "periodogram_columns",
    "read",
    "read_catalogue",
    "read_survey_json",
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
#: file), note (the message that stopped it or the failure's description), reason (the note in
#: English words). Read by fields,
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


class Message(str):
    """A message a step showed: its English text, with code (a stable name of what it says, as
    Error's) and original (the window's own words)."""

    code: str
    original: str

    def __new__(cls, text, code, original):
        message = super().__new__(cls, text)
        message.code = code
        message.original = original
        return message


# The OSError subclass of each kind of file problem, each also an Error.
_FILE_ERRORS = {}


def _file_error(number, path):
    """The OSError (FileNotFoundError, PermissionError, IsADirectoryError, ...) of errno number
    for path, also an Error of status 3 and code cannot-open."""
    base = type(OSError(number, ""))
    kind = _FILE_ERRORS.get(base)
    if kind is None:
        # Made again from errno and filename where it is unpickled, as a Dask worker's error is.
        kind = _FILE_ERRORS[base] = type(base.__name__, (base, Error),
                                         {"__module__": __name__, "__doc__": base.__doc__,
                                          "__reduce__": lambda self: (_file_error, (self.errno, self.filename))})
    error = kind(number, os.strerror(number), os.fsdecode(path))
    error.status = 3
    error.code = "cannot-open"
    error.original = str(error)
    return error


def _openable(path):
    """Raises the file error of a data file that cannot be opened for reading."""
    try:
        descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as failure:
        raise _file_error(failure.errno, path) from None
    try:
        if stat.S_ISDIR(os.fstat(descriptor).st_mode):
            raise _file_error(errno.EISDIR, path)
    finally:
        os.close(descriptor)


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
    if isinstance(field, numbers.Integral) and not isinstance(field, bool):
        return str(int(field))
    raise TypeError(f"fields takes field numbers or names, not {field!r}")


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


# The options that count: whole numbers, whose ranges the batch tool's parser checks.
_COUNTS = ("bootstrap", "seed", "components", "detrend", "jobs", "terms", "oversample", "covers")


def _checked(name, value):
    """A count as a whole number; the bins one count or two; a block a count or "auto"."""
    if name in _COUNTS or (name == "block" and value != "auto"):
        return _inputs.whole(name, value)
    if name == "bins" and isinstance(value, (tuple, list)):
        return [_inputs.whole(name, v) for v in value]
    if name == "bins":
        return _inputs.whole(name, value)
    return value


def _named_args(**values):
    """The options given by keyword, --NAME VALUE each (method, bootstrap, seed, components,
    block, detrend, segments, snr_width as --snr-width, epoch, jobs, terms), for the batch tool's parser
    to check: an unknown method raises Error with status 2. A count that is not a whole number
    is a TypeError, one beyond its range an Error."""
    args = []
    for name, value in values.items():
        value = _checked(name, value)
        if isinstance(value, (list, tuple, np.ndarray)):
            args += ["--" + name.replace("_", "-"), ",".join(_box(v) for v in value)]
        elif value is not None:
            args += ["--" + name.replace("_", "-"), _box(value)]
    return args


def _band_codes(bands):
    """Each point's band as the batch tool numbers a band field's labels: by the order in
    which they first come. Labels are any hashable values (text or numbers)."""
    if bands is None:
        return None
    places = {}
    return [places.setdefault(label.item() if isinstance(label, np.generic) else label, len(places))
            for label in bands]


def _threads(threads):
    """The threads of a scan as the extension takes them: 0 for every usable CPU."""
    if threads is None:
        return 0
    return _inputs.whole("threads", threads, 1, 2**32 - 1)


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
    name = _inputs.path("path", path)
    _openable(name)
    return _zeltrovan.read(args + ["--", name])


def _series(t, y, dy=None, time_format="jd"):
    """t, y and dy as the core takes them, and the units of t and y (None for plain numbers)."""
    times, time_unit = _inputs.values("t", t, time_format=time_format)
    values, value_unit = _inputs.values("y", y)
    errors = None
    if dy is not None:
        errors = _inputs.values("dy", dy, value_unit)[0]
    return times, values, errors, (time_unit, value_unit)


def _chain(stage, t, y, period=_BOX["period"], grid=None, periods=None, threads=None, method=None, dy=None,
           terms=None, bands=None, time_format="jd", **box):
    t, y, dy, (time_unit, _) = _series(t, y, dy, time_format)
    if period is not None and not isinstance(period, str):
        period = _inputs.strip("period", period, time_unit)
    scan_args, listed = _scan_args(_periods(periods, time_unit), _grid(grid, time_unit))
    period_args = [] if period is None else ["--period", _box(period)]
    # A band field is what the parser wants of a multiband run; the codes stand in for its text.
    band_args = ["--fields", "1,2,,3"] if method == "multiband" or bands is not None else []
    args = ["--stage", stage] + period_args + scan_args + band_args + _named_args(method=method, terms=terms,
                                                                                  **box)
    return _zeltrovan.chain(args, t, y, dy, listed, _threads(threads), _band_codes(bands))


def _periods(periods, time_unit):
    """Listed periods in the unit of the times."""
    return None if periods is None else _inputs.values("periods", periods, time_unit)[0]


def _grid(grid, time_unit):
    """A grid (from, to, count) with from and to in the unit of the times."""
    if grid is None or isinstance(grid, str) or time_unit is None:
        return grid
    try:
        start, stop, count = grid
    except (TypeError, ValueError):
        return grid
    return (float(_inputs.strip("grid", start, time_unit)), float(_inputs.strip("grid", stop, time_unit)), count)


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
         durations=None, oversample=None, objective=None, bins=None, covers=None, bands=None, terms_base=None,
         terms_band=None, time_format="jd") -> Spectrum:
    """Amplitudes of the function (t, y) at many trial periods, as zeltrovan-batch --stage
    spectrum with --method, --scan or --scan-periods.

    periods lists the trial periods (time units, from 1e-150 to 1e150, any order);
    grid=(from, to, count) takes count periods from `from` to `to`, evenly spaced in frequency
    (--scan, whose checks raise Error with status 2); grid="auto" (or "auto:S:Q") is --scan
    auto: astropy's autofrequency rule on t's span and sampling, S samples a peak and Nyquist
    factor Q (default 5 and 5), starting at the span's frequency for the derivative method,
    below which its amplitudes grow with the period whatever the data. threads caps the
    threads of the scan (default: every usable CPU). t, y and dy may be astropy Quantities
    (periods and grid then in t's unit, or Quantities converted to it) and t an astropy Time,
    taken in time_format ("jd" by default: days); the spectrum's numbers are in those units.

    method "derivative" is the window's chain (derivative, three-sigma filter, offset removal)
    and its correlation scan, on the automatic grid (--scan auto) when neither periods nor grid
    is given; "lomb-scargle" the generalized Lomb-Scargle periodogram of the
    values themselves, which also gives `power`, on the automatic grid when neither periods
    nor grid is given. dy, the values' errors (positive, one a value), weighs it by 1 / dy**2,
    as an error field (--fields T,F,E) does; the derivative method does not use them. terms
    (1 to 10) is --terms: the Lomb-Scargle of a model of that many harmonics.

    method "multiband" is the multiband periodogram (VanderPlas & Ivezic 2015; zeltrovan-batch
    --method multiband) of the points' bands, a label (text or number) a point: terms_base
    shared harmonics and terms_band harmonics of each band's own (--terms-base, --terms-band,
    each 0 to 10, default 1), an offset a band, `power` against the squares about each band's
    weighted mean and `amplitude` the bands' fundamental amplitudes' root mean square under the
    weights.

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
        grid = "auto"
    return _chain("spectrum", t, y, grid=grid, periods=periods, threads=threads, method=method, dy=dy,
                  terms=terms, durations=durations, oversample=oversample, objective=objective, bins=bins,
                  covers=covers, bands=bands, terms_base=terms_base, terms_band=terms_band, time_format=time_format)


def fold(t, y, period=None, *, terms=None, dy=None, periods=None, grid=None, threads=None) -> Folded:
    """The points folded for a phase diagram, as zeltrovan-batch --stage fold: phase, value
    and model (the fitted shape of `terms` harmonics) of each point, sorted by phase; at period
    when given, else at the Lomb-Scargle's refitted best period on the grid scan() takes.
    """
    return _chain("fold", t, y, period=period, grid=grid, periods=periods, threads=threads, method="lomb-scargle",
                  dy=dy, terms=terms)


def window(t, dy=None, periods=None, grid=None, *, threads=None, time_format="jd") -> Spectrum:
    """The spectral window of the times t (zeltrovan-batch --stage window): the amplitude
    spectrum of the sampling alone, weighted by 1 / dy**2 when errors are given, 1 at
    frequency 0, on the trial periods of periods or grid as in scan() (the automatic grid
    when neither is given). A peak of the window at a frequency is where a signal's aliases
    stand away from it."""
    count = len(_inputs.values("t", t, time_format=time_format)[0])
    return _chain("window", t, np.zeros(count), grid=grid, periods=periods, threads=threads, dy=dy,
                  time_format=time_format)


def periodogram(t, y, dy=None, *, method="lomb-scargle", frequency=None, period=None, grid=None, terms=1,
                threads=None, time_format="jd", detrend=None, segments=None, epoch=None, snr_width=None,
                block=None) -> Periodogram:
    """The periodogram of the points (t, y) with the errors dy, with everything a file's
    summary row gives: a Periodogram with frequency, period, power and amplitude, best(),
    false_alarm_probability(), false_alarm_level(), model(), model_parameters(), refit() and
    prewhiten(), the row's numbers bit for bit with zeltrovan-batch's on a file of the points.

    t, y and dy are array-likes (numpy, lists, pandas Series) or astropy Quantities; an
    astropy Time is taken in time_format ("jd" by default: days). method is "lomb-scargle"
    (the default, the generalized Lomb-Scargle with terms harmonics, 1 to 10) or
    "derivative", the window's chain. The trial frequencies are frequency (an array, in
    cycles per unit of t; a Quantity converted to 1 / t's unit), or the periods of period, or
    grid as in scan(); without any of them the automatic grid. detrend, segments, epoch,
    snr_width and block are summary()'s, for the row's numbers.
    """
    t, y, dy, units = _series(t, y, dy, time_format)
    time_unit = units[0]
    given = [name for name, value in (("frequency", frequency), ("period", period), ("grid", grid))
             if value is not None]
    if len(given) > 1:
        raise _mistake(f"give one of frequency, period and grid, not {' and '.join(given)}")
    if frequency is not None:
        rates = _inputs.values("frequency", frequency, None if time_unit is None else 1 / time_unit)[0]
        if not np.all(rates > 0):
            raise _mistake("frequency must be positive")
        period = 1 / rates
    if period is None and grid is None:
        grid = "auto"
    scan_args, listed = _scan_args(_periods(period, time_unit), _grid(grid, time_unit))
    # One term is the plain Lomb-Scargle, whose rows have no columns of harmonics.
    args = _named_args(method=method, terms=None if terms == 1 else terms) + scan_args
    rows = _named_args(detrend=detrend, segments=segments, epoch=epoch, snr_width=snr_width, block=block)
    return Periodogram(t, y, dy, units, args, listed, _threads(threads), rows)


def _row_args(jobs=None, *, time_from=_BOX["time_from"], time_to=_BOX["time_to"], func_from=_BOX["func_from"],
              func_to=_BOX["func_to"], skip=_BOX["skip"], fields=None, delimiter=None, decimal_separator=None,
              period=_BOX["period"], periods=None, grid=None, method=None, bootstrap=None, seed=None,
              components=None, block=None, detrend=None, segments=None, snr_width=None, epoch=None, terms=None,
              line_ends=None, missing=None, hdu=None, quality=None, durations=None, oversample=None,
              objective=None, bins=None, covers=None, group_by=None, bands=None, terms_base=None,
              terms_band=None):
    """The batch tool's options of summary rows, and the listed periods."""
    if bands is not None:
        # The band field after the time, value and error fields (the error's left empty).
        if fields is None:
            raise _mistake("bands names the band field of fields=(T, F[, E]): give fields too")
        fields = (list(fields) + [""])[:3] + [bands] if len(fields) == 2 else list(fields) + [bands]
    args = _reading_args(time_from, time_to, func_from, func_to, skip, fields, delimiter, decimal_separator,
                          line_ends, missing, hdu, quality)
    scan_args, listed = _scan_args(periods, grid)
    args += ["--period", _box(period)] + scan_args
    args += _named_args(method=method, bootstrap=bootstrap, seed=seed, components=components, block=block,
                        detrend=detrend, segments=segments, snr_width=snr_width, epoch=epoch, jobs=jobs,
                        terms=terms, durations=durations, oversample=oversample, objective=objective,
                        bins=bins, covers=covers, terms_base=terms_base, terms_band=terms_band)
    if group_by is not None:
        args += ["--group-by", _box(group_by)]
    return args, listed


def _arrays(source):
    """(t, y) or (t, y, dy) arrays, or a 2-D array of those columns, as _series takes them; None
    for anything else."""
    if isinstance(source, np.ndarray) and source.ndim == 2 and source.shape[1] in (2, 3):
        return tuple(source.T)
    if isinstance(source, tuple) and len(source) in (2, 3):
        return source
    return None


def _odd_row(names, source, why):
    """The row of a source that is neither a path nor arrays: a failure of its own."""
    row = dict.fromkeys(names)
    row.update(file=repr(source), points=0, status=3, note=why, reason=why)
    return row


class _Progress:
    """How far a survey is, told to a callable (done, total) or drawn as a tqdm bar."""

    def __init__(self, progress, total):
        self.bar = None
        self.call = None
        self.offset = 0
        self.shown = 0
        if progress is True:
            try:
                import tqdm
            except ImportError:
                return
            self.bar = tqdm.tqdm(total=total, unit="file")
        elif callable(progress):
            self.call = progress
        elif progress not in (None, False):
            raise TypeError(f"progress must be True, False or a callable, not {progress!r}")
        self.total = total

    def part(self):
        """The callable a run of files reports to, or None when nothing is shown."""
        if self.bar is None and self.call is None:
            return None
        offset = self.offset
        return lambda done, total: self.show(offset + done)

    def show(self, done):
        if done == self.shown:
            return
        self.shown = done
        if self.bar is not None:
            self.bar.update(done - self.bar.n)
        elif self.call is not None:
            self.call(done, self.total)

    def advance(self, count):
        self.offset += count
        if self.bar is not None or self.call is not None:
            self.show(self.offset)

    def close(self):
        if self.bar is not None:
            self.bar.close()


def _survey_rows(sources, jobs=None, progress=None, catalogue=(), **options):
    """The columns and the rows (dicts) of zeltrovan-batch's summary of the sources, each a path
    or arrays (_arrays), in order; a source of neither kind is a failed row. options are
    _row_args'; catalogue the arguments that also write the files' rows into one."""
    plain, listed = _row_args(jobs, **options)
    # The parser wants a file; none is opened, and the options and the plan are checked all the
    # same.
    names = _zeltrovan.survey(plain + ["--", "(none)"], listed)[0]
    args = list(catalogue) + plain
    if catalogue and any(_arrays(source) is not None for source in sources):
        raise _mistake("output takes the rows of files only, not of arrays")
    shown = _Progress(progress, len(sources))
    rows = []
    files = []

    def run_files():
        if files:
            ran = _zeltrovan.survey(args + ["--"] + [name for name, _ in files], listed, shown.part())[1]
            given = {os.fsdecode(name): path for name, path in files}
            for row in ran:
                row["file"] = given.get(row["file"], row["file"])
            rows.extend(ran)
            shown.advance(len(files))
            files.clear()

    try:
        for source in sources:
            arrays = _arrays(source)
            if arrays is None:
                try:
                    files.append((_inputs.path("paths", source), _inputs.shown_path(source)))
                    if not files[-1][0]:
                        files.pop()
                        rows.append(_odd_row(names, source, "the data file name is empty"))
                except TypeError as refused:
                    run_files()
                    rows.append(_odd_row(names, source, str(refused)))
                    shown.advance(1)
                continue
            run_files()
            t, y, dy, _ = _series(*arrays)
            for row in _zeltrovan.array_summary(["--summary"] + plain, t, y, dy, listed)[1]:
                row["file"] = None
                rows.append(row)
            shown.advance(1)
        run_files()
    finally:
        shown.close()
    return names, rows


def _table(rows, names=columns):
    """A pandas DataFrame of the rows, each column of one type, when pandas imports; the list of
    dicts otherwise."""
    return _tables.table(rows, names)


def _sources(paths):
    """The sources of a survey: any iterable of them, but not one path, whose characters would
    each be taken for a file."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError(f"paths must be a list of paths or arrays, not one path ({paths!r}): survey([path])")
    return list(paths)


def summary(source, **options):
    """zeltrovan-batch's summary row of one file as a dict of columns.

    source is the file's path (str, bytes or os.PathLike), or the arrays a file would hold:
    (t, y) or (t, y, dy), or a 2-D array of those columns, whose row is the one a file holding
    them gives (file None, reading "none"). t and y may carry units as in scan(); the row's
    numbers are in them.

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

    method "multiband" with bands (the band field's number or header name, beside fields) and
    terms_base and terms_band (as in scan()) is the multiband periodogram: the row has power
    and, as comma lists in the order the bands first come, band_names, band_amplitudes,
    band_offsets and band_points. Without bands the header's band column is taken.

    method "bls" with durations, oversample and objective (as in scan()) is the box search:
    the row has the columns of box_columns, and with components one row a box, each found
    among the points outside the earlier ones. method "pdm" or "ce" with bins and covers (as
    in scan()) gives columns with power, the lowest statistic, at best_period.

    group_by (a field's number or a name of the header line, with fields) reads a table of
    many series as survey_table() does: the result is then the list of their rows.
    """
    if _arrays(source) is None:
        _inputs.path("source", source)
    rows = _survey_rows([source], 1, **options)[1]
    return rows if options.get("components") is not None or options.get("group_by") is not None else rows[0]


def survey_table(path, group_by, jobs=None, **options):
    """Summary rows of the many series of one delimited table, told apart by the field
    group_by (its number, or a name of the header line, with fields naming or numbering the
    others), or of one FITS table, told apart by its column group_by of integers or text:
    zeltrovan-batch's --group-by. One row a series, as the series in a file of its own
    would give, in the order the series first appear, with the column series (its key) after
    file; jobs as in survey() (the series then share the CPUs it leaves the table), and options
    as in summary().

    A table that cannot be split into series (no such field, more than 100,000 series, rows
    of the series alternating more than 10**6 times, a compressed FITS file) is one row with
    status 1 and the reason as its note. Returns a pandas DataFrame when pandas imports, a list
    of dicts otherwise.
    """
    names, rows = _survey_rows([_inputs.path("path", path)], jobs, group_by=group_by, **options)
    return _table(rows, names)


def survey(paths, jobs=None, output=None, *, progress=None, **options):
    """Summary rows of many files, in the order given, `jobs` files at once (zeltrovan-batch's
    --jobs, 1 to 4096; default: the usable CPUs, fewer where their memory would not fit).
    options as in summary(). A wide scan whose periods alone would not fit in the memory the
    process may use raises Error (status 2) with the batch tool's text before any file is read.

    paths is a list (any iterable) of paths (str, bytes of any bytes, os.PathLike; "-" is a
    file of that name) and of arrays as summary() takes them; one path alone is a TypeError.
    An item that is neither is its own failed row (status 3, the reason in note), and so is
    an empty name.

    Returns a pandas DataFrame with the columns of `columns` (of `periodogram_columns` when
    method, bootstrap or components is given, one row a component found) when pandas
    imports, a list of dicts otherwise. The columns have one type whatever the rows hold:
    float64 with NaN where a number is missing, Int64 (nullable) for counts and statuses, a
    categorical reading (none, M4, M5, cancelled, header), text as objects (None where empty),
    so that tables of several surveys concatenate. One file's failure is its row and never
    stops the others; KeyboardInterrupt (Ctrl-C) stops the survey within a second, its threads
    ended.

    progress=True draws a tqdm bar of the files done (when tqdm imports; nothing otherwise);
    progress=callable calls it as progress(done, total) on the calling thread as files finish.

    With output (a path), the rows also go into the catalogue there, as zeltrovan-batch
    --format sqlite --output writes it (read_catalogue reads it back); a catalogue that cannot
    be written raises Error (status 3).
    """
    catalogue = ["--summary", "--format", "sqlite", "--output", os.fspath(output)] if output is not None else []
    names, rows = _survey_rows(_sources(paths), jobs, progress, catalogue=catalogue, **options)
    return _table(rows, names)


def read_survey_json(path):
    """The rows of zeltrovan-batch --summary --format json (JSON Lines: one object a row) as
    survey() returns them, typed alike; the closing object, which holds the run's messages and
    exit status and not a row, is left out. pandas.read_json(lines=True) would take it for a row.
    """
    return _tables.read_json(path)


def read_catalogue(path):
    """The rows of a catalogue that zeltrovan-batch --format sqlite --output path wrote: the
    summary's columns, then size, modified_ns and options, each value of its column's type
    (None where empty). A pandas DataFrame when pandas imports, a list of dicts otherwise. It
    may be read while a survey writes it: the rows of the batches committed so far.
    """
    import sqlite3

    # Read-only, so that no reader can take a writer's lock or leave a journal of its own.
    try:
        _openable(_inputs.path("path", path))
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
