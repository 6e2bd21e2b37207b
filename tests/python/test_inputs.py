"""Arguments as numpy, astropy and pandas users give them: units in and out, Time objects, Series
and lists as arrays; wrong types and values refused naming the argument; paths of any bytes;
file problems as the matching OSError."""
import errno
import os
import pathlib
import pickle

import numpy as np
import pandas
import pytest

import zeltrovan
from conftest import EXAMPLE, sine_file

units = pytest.importorskip("astropy.units")
astropy_time = pytest.importorskip("astropy.time")

RNG = np.random.default_rng(5)
T = np.sort(RNG.uniform(0, 10, 200))
Y = np.sin(2 * np.pi * T / 1.7) + RNG.normal(0, 0.3, 200)
DY = np.full(200, 0.3)


def test_quantities_are_taken_in_their_units_and_the_results_carry_them():
    plain = zeltrovan.periodogram(T, Y, DY, frequency=np.linspace(0.1, 3, 300))
    # Times in days with frequencies per hour: converted to per day before the scan.
    quantity = zeltrovan.periodogram(T * units.day, Y * units.mag, DY * units.mag,
                                     frequency=np.linspace(0.1, 3, 300) / 24 / units.hour)
    assert quantity.frequency.unit == 1 / units.day and quantity.period.unit == units.day
    assert quantity.amplitude.unit == units.mag and not hasattr(quantity.power, "unit")
    assert quantity.frequency.value == pytest.approx(plain.frequency, rel=1e-14)
    assert quantity.power == pytest.approx(plain.power, rel=1e-12)
    assert quantity.best()["period"].unit == units.day
    assert quantity.model(np.array([1.0, 2.0]) * units.day).unit == units.mag
    # Times in hours give the same spectrum in hours.
    hours = zeltrovan.periodogram(T * 24 * units.hour, Y, frequency=np.linspace(0.1, 3, 300) / units.day)
    assert hours.period.unit == units.hour
    assert hours.best()["period"].to_value(units.day) == pytest.approx(plain.best()["period"], rel=1e-12)


def test_time_objects_are_taken_through_a_format_and_series_and_lists_as_arrays():
    jd = 2460000.5 + T
    expected = zeltrovan.periodogram(jd, Y).power
    as_time = zeltrovan.periodogram(astropy_time.Time(jd, format="jd"), Y)
    assert as_time.power.tobytes() == expected.tobytes() and as_time.period.unit == units.day
    mjd = zeltrovan.periodogram(astropy_time.Time(jd, format="jd"), Y, time_format="mjd")
    assert mjd.power == pytest.approx(zeltrovan.periodogram(jd - 2400000.5, Y).power, rel=1e-9)
    series = zeltrovan.scan(pandas.Series(T), pandas.Series(Y), grid=(1, 3, 50))
    listed = zeltrovan.scan(list(T), list(Y), grid=(1, 3, 50))
    assert series.amplitude.tobytes() == listed.amplitude.tobytes()
    with pytest.raises(zeltrovan.Error, match="time_format"):
        zeltrovan.periodogram(astropy_time.Time(jd, format="jd"), Y, time_format="iso")


@pytest.mark.parametrize("call,exception,named", [
    (lambda: zeltrovan.scan(T + 0j, Y), TypeError, "t must be real numbers, not complex"),
    (lambda: zeltrovan.periodogram(T, Y.astype(object)), TypeError, "y must be numbers"),
    (lambda: zeltrovan.derivative(["a", "b"], [1.0, 2.0]), TypeError, "t must be numbers"),
    (lambda: zeltrovan.scan(T, Y > 0), TypeError, "y must be numbers"),
    (lambda: zeltrovan.periodogram(T, Y, DY * 1j), TypeError, "dy must be real"),
    (lambda: zeltrovan.periodogram(T, Y, frequency=np.linspace(1, 2) / units.day), TypeError, "frequency has a unit"),
    (lambda: zeltrovan.periodogram(T * units.day, Y, frequency=np.linspace(1, 2) * units.m), zeltrovan.Error,
     "frequency is in m"),
    (lambda: zeltrovan.periodogram(T, Y, frequency=[1.0, -1.0]), zeltrovan.Error, "frequency must be positive"),
    (lambda: zeltrovan.periodogram(T, Y, frequency=[1.0], grid=(1, 2, 3)), zeltrovan.Error, "frequency and grid"),
    (lambda: zeltrovan.summary(EXAMPLE, bootstrap=2.9), TypeError, "bootstrap must be a whole number"),
    (lambda: zeltrovan.summary(EXAMPLE, components=True), TypeError, "components must be a whole number"),
    (lambda: zeltrovan.survey([EXAMPLE], jobs="two"), TypeError, "jobs must be a whole number"),
    (lambda: zeltrovan.survey([EXAMPLE], jobs=100_000), zeltrovan.Error, "--jobs needs a whole number from 1"),
    (lambda: zeltrovan.read(EXAMPLE, fields=(1.7, 2)), TypeError, "fields takes field numbers or names"),
    (lambda: zeltrovan.scan(T, Y, grid=(1, 2, 10), threads=1.5), TypeError, "threads must be a whole number"),
    (lambda: zeltrovan.scan(T, Y, grid=(1, 2, 10), threads=0), zeltrovan.Error, "threads must be a whole number"),
    (lambda: zeltrovan.periodogram(T, Y).prewhiten(2.5), TypeError, "components must be a whole number"),
    (lambda: zeltrovan.periodogram(T, Y).false_alarm_probability(method="naive"), zeltrovan.Error, "'naive'"),
    (lambda: zeltrovan.periodogram(T, Y).false_alarm_level(1.5), zeltrovan.Error, "between 0 and 1"),
    (lambda: zeltrovan.survey("a-b.txt"), TypeError, "not one path"),
    (lambda: zeltrovan.survey(b"a-b.txt"), TypeError, "not one path"),
    (lambda: zeltrovan.survey([EXAMPLE], progress="yes"), TypeError, "progress must be"),
    (lambda: zeltrovan.read(5), TypeError, "path must be a path"),
    (lambda: zeltrovan.summary(None), TypeError, "source must be a path"),
])
def test_a_wrong_type_or_value_raises_naming_the_argument(call, exception, named):
    with pytest.raises(exception, match=None) as raised:
        call()
    assert named in str(raised.value)
    if isinstance(raised.value, zeltrovan.Error):
        assert raised.value.code == "bad-option" and raised.value.status == 2


def test_paths_of_any_kind_and_one_odd_name_fails_its_row_alone(tmp_path, monkeypatch):
    data = sine_file(tmp_path / "sine.txt", 2000)
    monkeypatch.chdir(tmp_path)
    # A file named "-" is that file, never standard input.
    os.symlink(data, tmp_path / "-")
    odd_bytes = os.fsencode(tmp_path) + b"/\xff\xfe missing.txt"
    rows = zeltrovan.survey([data, str(data), os.fsencode(data), "-", odd_bytes, 42, ""], jobs=2)
    assert list(rows["status"]) == [0, 0, 0, 0, 3, 3, 3]
    assert len(set(rows["best_period"][:4])) == 1
    assert list(rows["file"][:4]) == [str(data)] * 3 + ["-"]
    # The name of bytes that are not UTF-8 comes back as os.fsdecode gives it.
    assert rows["file"][4] == os.fsdecode(odd_bytes) and "No such file" in rows["reason"][4]
    assert "must be a path" in rows["note"][5] and "empty" in rows["note"][6]
    # The same missing name read alone: its OSError, no UnicodeDecodeError.
    with pytest.raises(FileNotFoundError) as raised:
        zeltrovan.read(odd_bytes)
    assert raised.value.filename == os.fsdecode(odd_bytes)


def test_file_problems_raise_the_matching_oserror_which_is_an_error_too(tmp_path):
    unreadable = tmp_path / "unreadable.txt"
    unreadable.write_text("1 1\n")
    unreadable.chmod(0)
    cases = [(tmp_path / "missing.txt", FileNotFoundError, errno.ENOENT),
             (tmp_path, IsADirectoryError, errno.EISDIR)]
    if not os.access(unreadable, os.R_OK):  # not when the tests run as root
        cases.append((unreadable, PermissionError, errno.EACCES))
    for path, kind, number in cases:
        for call in (zeltrovan.read, zeltrovan.read_catalogue):
            with pytest.raises(kind) as raised:
                call(path)
            error = raised.value
            assert isinstance(error, zeltrovan.Error) and isinstance(error, ValueError)
            assert error.errno == number and error.filename == str(path)
            assert error.code == "cannot-open" and error.status == 3
            again = pickle.loads(pickle.dumps(error))
            assert type(again) is type(error) and (again.errno, again.filename) == (number, str(path))


def test_errors_and_messages_are_english_with_a_code_and_the_original_words():
    with pytest.raises(zeltrovan.Error) as raised:
        zeltrovan.derivative([1.0], [2.0])
    assert str(raised.value) == "the file was not processed: it holds fewer than two points"
    assert raised.value.code == "no-data" and raised.value.original == "Файл не обработан!"
    with pytest.raises(zeltrovan.Error) as raised:
        zeltrovan.derivative([0.0, 1.0, 1.0], [0.0, 1.0, 5.0])
    assert raised.value.code == "equal-times" and "same time 1" in str(raised.value)
    reading = zeltrovan.read(pathlib.Path(os.environ.get("ZELTROVAN_FIXTURES", "")) / "decreasing_time.txt")
    assert reading.message.code == "M4" and "smaller than the one before" in reading.message
    assert reading.message.original.startswith("Значение времени")
