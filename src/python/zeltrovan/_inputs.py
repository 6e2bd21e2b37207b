"""Arguments as numpy, astropy and pandas users hand them over, made into what the core takes:
float64 arrays with their unit noted, whole numbers checked as whole, paths as bytes."""

from __future__ import annotations

import numbers
import os

import numpy as np

from ._zeltrovan import Error

# The unit of each Time format's numbers; a format not named here is refused.
_TIME_FORMAT_UNITS = {"jd": "day", "mjd": "day", "unix": "s", "unix_tai": "s", "gps": "s", "cxcsec": "s",
                      "jyear": "yr", "decimalyear": "yr", "byear": "yr"}


def mistake(description, status=2, code="bad-option"):
    """The Error of a bad argument value, with zeltrovan-batch's status for an option it rejects."""
    error = Error(description)
    error.status = status
    error.code = code
    error.original = description
    return error


def _is_quantity(value):
    return hasattr(value, "unit") and hasattr(value, "to_value") and not _is_time(value)


def _is_time(value):
    return type(value).__module__.startswith("astropy.time") and hasattr(value, "jd")


def _unit(name):
    import astropy.units

    return astropy.units.Unit(name)


def values(name, value, unit=None, time_format="jd"):
    """value as a contiguous float64 array, and its unit: an astropy Quantity's own, or unit when
    one is given (so that periods follow their times and errors their values); a Time's numbers
    in time_format with that format's unit; None for plain numbers, which are taken as they are
    (in unit when one is given). Complex, boolean, object and other non-numeric values are a
    TypeError naming the argument."""
    # The common case first: a plain float64 array.
    if type(value) is np.ndarray and value.dtype == np.float64:
        return np.require(value, requirements="C"), unit
    found = unit
    if _is_time(value):
        if time_format not in _TIME_FORMAT_UNITS:
            raise mistake(f"time_format must be one of {', '.join(_TIME_FORMAT_UNITS)}, not {time_format!r}")
        own = _unit(_TIME_FORMAT_UNITS[time_format])
        value = getattr(value, time_format)
        if unit is None:
            found = own
        else:
            value = (value * own).to_value(unit)
    elif _is_quantity(value):
        if unit is None:
            if name != "t" and name != "y":
                raise TypeError(f"{name} has a unit ({value.unit}) but t has none: give t as a Quantity too")
            found = value.unit
        try:
            value = value.to_value(found)
        except Exception as failure:  # astropy's UnitConversionError, a ValueError of its own
            raise mistake(f"{name} is in {value.unit}, which does not convert to {found}: {failure}") from None
    array = np.asarray(value)
    kind = array.dtype.kind
    if kind == "c":
        raise TypeError(f"{name} must be real numbers, not complex ({array.dtype})")
    if kind not in "fiu":
        raise TypeError(f"{name} must be numbers, not {array.dtype} values")
    return np.require(array, np.float64, "C"), found


def strip(name, value, unit):
    """A number or array-like in unit (a Quantity converted to it, plain numbers as they are)."""
    if not _is_quantity(value):
        return value
    return values(name, value, unit)[0]


def whole(name, value, least=None, most=None):
    """A whole number of the argument name as the batch tool's text, or None: a fraction, a bool
    or a non-number is a TypeError, one beyond least or most a ValueError (Error)."""
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} must be a whole number, not {value!r}")
    if (least is not None and value < least) or (most is not None and value > most):
        raise mistake(f"{name} must be a whole number from {least} to {most}, not {int(value)}")
    return int(value)


def path(name, value):
    """A path as the core takes it: its bytes, any bytes; "-" the file of that name, never
    standard input. TypeError for a value of another type."""
    if not isinstance(value, (str, bytes, os.PathLike)):
        raise TypeError(f"{name} must be a path (str, bytes or os.PathLike), not {type(value).__name__}")
    encoded = os.fsencode(value)
    return b"./-" if encoded == b"-" else encoded


def shown_path(value):
    """The path as a row's file names it: as given, bytes through os.fsdecode."""
    return os.fsdecode(value)
