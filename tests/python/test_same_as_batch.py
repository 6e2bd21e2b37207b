"""The module's numbers are zeltrovan-batch's, bit for bit, on the suite's data files, and what
the batch tool reports as a stop or failure is zeltrovan.Error with the same text and status."""
import json

import numpy as np
import pytest

import zeltrovan
from conftest import EXAMPLE, FIXTURES

STAGES = ["import", "derivative", "sigma", "offset", "spectrum"]
FUNCTIONS = {"derivative": zeltrovan.derivative, "sigma": zeltrovan.sigma, "offset": zeltrovan.offset,
             "spectrum": lambda t, y: zeltrovan.spectrum(t, y, period="4")}
# Fixtures with the options they are read with.
FILES = [(path.name, {}) for path in sorted(FIXTURES.glob("*.txt")) if path.name != "decimal_comma.txt"] + [
    ("decimal_comma.txt", {"decimal_separator": ","}),
    ("three_points_blanks.txt", {"fields": (1, 2), "skip": 1}),
    ("three_points_semicolons.txt", {"fields": (1, 2), "delimiter": ";", "skip": 1}),
]
BATCH_OPTION = {"decimal_separator": "--decimal-separator", "skip": "--skip", "delimiter": "--delimiter",
                "fields": "--fields"}


def batch_args(options):
    args = []
    for name, value in options.items():
        args += [BATCH_OPTION[name], ",".join(map(str, value)) if name == "fields" else value]
    return args


def module_stage(path, options, stage):
    """The module's x and y of a stage, or the Error it raised."""
    try:
        reading = zeltrovan.read(path, **options)
        if stage == "import":
            return reading.t, reading.y
        result = FUNCTIONS[stage](reading.t, reading.y)
        if stage == "spectrum":
            return result.period, result.amplitude
        return result.t, result.y
    except zeltrovan.Error as error:
        return error


@pytest.mark.parametrize("name,options", FILES)
def test_every_stage_of_every_fixture(batch, name, options):
    path = FIXTURES / name
    for stage in STAGES:
        status, x, y, err = batch.points("--stage", stage, "--period", "4", *batch_args(options), path)
        got = module_stage(path, options, stage)
        if status in (1, 3):
            assert isinstance(got, zeltrovan.Error), (stage, status, err)
            assert got.status == status
            assert str(got) in err
        else:
            assert not isinstance(got, zeltrovan.Error), (stage, got)
            # Equal arrays of equal bits: no tolerance.
            assert got[0].tobytes() == x.tobytes() and got[1].tobytes() == y.tobytes(), (stage, got, x, y)


def test_reading_end_and_message_are_the_batch_tools(batch):
    for name, end in [("decreasing_time.txt", "M4"), ("empty_line_before_end.txt", "M5"), ("three_points.txt", "none")]:
        status, _, err = batch("--stage", "import", FIXTURES / name)
        reading = zeltrovan.read(FIXTURES / name)
        assert reading.end == end
        if end == "none":
            assert status == 0 and reading.message is None and reading.messages == []
        else:
            assert status == 4 and reading.message in err and reading.messages == [reading.message]


def test_wide_scans_match_the_batch_tools(batch, tmp_path):
    reading = zeltrovan.read(EXAMPLE)
    status, x, y, _ = batch.points("--scan", "0.5:2:997", EXAMPLE)
    grid = zeltrovan.scan(reading.t, reading.y, grid=(0.5, 2, 997))
    assert status == 0 and grid.period.tobytes() == x.tobytes() and grid.amplitude.tobytes() == y.tobytes()

    listed = np.array([1.5, 0.7, 1.0, 0.95, 3.25])
    (tmp_path / "periods.txt").write_text("".join(f"{p!r}\n" for p in listed))
    status, x, y, _ = batch.points("--scan-periods", tmp_path / "periods.txt", EXAMPLE)
    scan = zeltrovan.scan(reading.t, reading.y, periods=listed)
    assert status == 0 and scan.period.tobytes() == x.tobytes() and scan.amplitude.tobytes() == y.tobytes()
    # The automatic grid is a --scan of its three numbers: over the example's 99.95 s of 2000
    # points the frequencies step by 1 / (5 * 99.95) from 1 / 99.95 up to five times the mean
    # Nyquist frequency, 2000 / (2 * 99.95): 4999 * 5 steps.
    start, stop, count = zeltrovan.auto_grid(reading.t)
    assert count == 24_996 and abs(stop - 99.95) < 1e-9 and abs(start - 99.95 / 5000) < 1e-12
    status, x, y, _ = batch.points("--scan", f"{start!r}:{stop!r}:{count}", EXAMPLE)
    auto = zeltrovan.scan(reading.t, reading.y, grid="auto")
    assert status == 0 and auto.period.tobytes() == x.tobytes() and auto.amplitude.tobytes() == y.tobytes()
    assert abs(auto.best_period - 1) < 0.01
    # The thread count never changes a sum's order.
    one = zeltrovan.scan(reading.t, reading.y, grid=(0.5, 2, 997), threads=1)
    assert one.amplitude.tobytes() == grid.amplitude.tobytes()
    assert (scan.best_period, scan.best_amplitude) == (1.0, scan.amplitude[2])


def test_survey_rows_are_the_batch_tools_summary(batch, tmp_path):
    files = [FIXTURES / name for name, options in FILES if not options] + [tmp_path / "missing.txt"]
    status, out, _ = batch("--format", "json", "--period", "4", *files)
    expected = [json.loads(line) for line in out.splitlines()[:-1]]
    rows = zeltrovan.survey(files, period=4, jobs=3)
    assert _same_rows(rows, expected)
    assert zeltrovan.summary(files[0], period="4") == expected[0]
    status, out, _ = batch("--summary", "--format", "json", "--scan", "0.5:2:99", EXAMPLE)
    assert zeltrovan.summary(EXAMPLE, grid=(0.5, 2, 99)) == json.loads(out.splitlines()[0])


def _same_rows(table, expected):
    """Rows equal field by field, pandas' NaN standing for an empty field."""
    got = table.astype(object).where(table.notna(), None).to_dict("records")
    return got == expected
