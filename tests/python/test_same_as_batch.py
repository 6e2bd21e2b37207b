"""The module's numbers are zeltrovan-batch's, bit for bit, on the suite's data files, and what
the batch tool reports as a stop or failure is zeltrovan.Error with the same text and status."""
import csv
import io
import json
import os
import re
import resource
import subprocess
import sys

import numpy as np
import pytest

import zeltrovan
from conftest import EXAMPLE, FIXTURES, sine_file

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
            assert got.original in err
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
            assert status == 4 and reading.message.original in err and reading.messages == [reading.message]
            assert reading.message.code == end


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
    # grid="auto" is --scan auto, the core's one rule: over the example's 99.95 s of 2000
    # points read every 0.05 s the derivative method's frequencies step by 1 / (5 * 99.95) from
    # the span's, 1 / 99.95, up to the even cadence's Nyquist frequency, 10 Hz.
    status, x, y, _ = batch.points("--scan", "auto", EXAMPLE)
    auto = zeltrovan.scan(reading.t, reading.y, grid="auto")
    assert status == 0 and auto.period.tobytes() == x.tobytes() and auto.amplitude.tobytes() == y.tobytes()
    assert len(auto) == 4994 and auto.period[-1] == pytest.approx(99.95) and abs(auto.best_period - 1) < 0.01
    assert auto.period[0] == pytest.approx(0.1, rel=1e-3)
    assert auto.power is None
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


def _tsv_text(field):
    """A TSV field's text as it was before the batch tool escaped it."""
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), field)


def _as_json_reads(text, value):
    """Whether a TSV or CSV field's text is the value JSON Lines gives the same field."""
    if value is None:
        return text == ""
    if isinstance(value, str):
        return text == value
    return type(value)(text) == value


# What the periodogram's summary rows of these files hold under some of their names: a
# settled fit, an unsettled one on too few points (kept at its grid values, prewhitening going
# on), a reading ended early and a chain that stopped.
KNOWN_ROWS = [
    (EXAMPLE, {"points": 2000, "reading": "none", "removed": 12, "component": 1, "power": None, "fap": None,
               "fap_bootstrap": None, "status": 0,
               "note": "prewhitening stopped after 1 component(s): the next peak's S/N was below 4"}),
    (FIXTURES / "three_points.txt",
     {"points": 3, "reading": "none", "removed": 0, "deriv_mean": 1.25, "best_period": 2, "component": 1, "snr": None,
      "significant": "no", "flags": "few-points,not-converged,uneven-derivative,edge-of-grid", "fit_period": 2,
      "fit_phase_error": None, "status": 0,
      "note": "prewhitening stopped after 1 component(s): the next peak's S/N was below 4\n"
              "the least-squares refit of component 1 did not converge; it is kept at its grid frequency and amplitude"}),
    (FIXTURES / "decreasing_time.txt",
     {"points": 3, "reading": "M4", "deriv_mean": 10, "best_period": 0.5, "best_amplitude": 0, "component": 1,
      "fit_amplitude": 5, "fit_amplitude_error": None, "status": 4}),
    (FIXTURES / "empty.txt", {"points": 0, "removed": None, "best_period": None, "component": None, "snr": None,
                              "status": 1, "note": "Файл не обработан!"}),
]


def test_every_format_and_the_row_dict_keep_each_value_under_its_name(batch):
    files = [path for path, _ in KNOWN_ROWS]
    args = ["--summary", "--components", "2", "--scan", "0.5:2:99"]
    out = {}
    for form in ("tsv", "csv", "json"):
        status, out[form], err = batch(*args, "--format", form, *files)
        assert status == 0, err  # the stopped file is a row, not a failure of the run
    names = list(zeltrovan.periodogram_columns)
    expected = [json.loads(line) for line in out["json"].splitlines()[:-1]]
    assert [list(row) for row in expected] == [names] * len(files)
    for (path, known), row in zip(KNOWN_ROWS, expected):
        assert row == {**row, "file": str(path), **known}
    read_csv = csv.reader(io.StringIO(out["csv"], newline=""))
    assert next(read_csv) == names
    tsv = [[_tsv_text(field) for field in line.split("\t")] for line in out["tsv"].splitlines()]
    for texts in (list(read_csv), tsv):
        assert len(texts) == len(expected)
        for fields, row in zip(texts, expected):
            assert len(fields) == len(names)
            assert all(_as_json_reads(text, row[name]) for text, name in zip(fields, names)), (fields, row)
    rows = zeltrovan.survey(files, jobs=2, components=2, grid=(0.5, 2, 99))
    assert list(rows.columns) == names and _same_rows(rows, expected)


def _same_rows(table, expected):
    """Rows equal field by field, pandas' NaN standing for an empty field."""
    got = table.astype(object).where(table.notna(), None).to_dict("records")
    return got == expected


def _lomb_scargle_points(batch, *args):
    """The batch tool's Lomb-Scargle bars: status, period, amplitude and power arrays."""
    status, out, err = batch("--stage", "spectrum", "--method", "lomb-scargle", "--format", "json", *args)
    assert status == 0, err
    bars = [json.loads(line) for line in out.splitlines()[:-1]]
    return tuple(np.array([bar[key] for bar in bars]) for key in ("period", "amplitude", "power"))


# Uneven times on a Julian-date axis, so that the sums' phases need the extended precision; the
# errors vary by a factor of four, so weighing them changes every bar.
def _uneven_series():
    rng = np.random.default_rng(7)
    t = 2_460_000 + np.cumsum(rng.exponential(0.3, 300))
    dy = rng.uniform(0.05, 0.2, t.size)
    y = 2 + np.sin(2 * np.pi * t / 1.7) + rng.normal(0, dy)
    return t, y, dy


@pytest.mark.parametrize("grid,errors", [("auto", False), ("auto", True), ("0.5:5:4001", True),
                                         ("auto:3:2", False), (None, True)])
def test_lomb_scargle_scans_match_the_batch_tools(batch, tmp_path, grid, errors):
    t, y, dy = _uneven_series()
    data = tmp_path / "series.txt"
    # repr is the shortest text that reads back to the same double: the batch tool reads the
    # module's numbers.
    data.write_text("".join(f"{a!r} {b!r} {c!r}\n" for a, b, c in zip(t, y, dy)))
    args = ["--fields", "1,2,3" if errors else "1,2", data] + (["--scan", grid] if grid else [])
    if grid is None:
        listed = np.array([1.7, 0.3, 1.69, 2.5, 11.0])
        (tmp_path / "periods.txt").write_text("".join(f"{p!r}\n" for p in listed))
        args += ["--scan-periods", tmp_path / "periods.txt"]
        got = zeltrovan.scan(t, y, periods=listed, method="lomb-scargle", dy=dy if errors else None)
    elif grid.startswith("auto"):
        got = zeltrovan.scan(t, y, grid=grid, method="lomb-scargle", dy=dy if errors else None)
    else:
        start, stop, count = map(float, grid.split(":"))
        got = zeltrovan.scan(t, y, grid=(start, stop, int(count)), method="lomb-scargle",
                             dy=dy if errors else None)
    period, amplitude, power = _lomb_scargle_points(batch, *args)
    assert got.period.tobytes() == period.tobytes()
    assert got.amplitude.tobytes() == amplitude.tobytes()
    assert got.power.tobytes() == power.tobytes() and got.power.base is got
    assert abs(got.best_period - 1.7) < 0.01 and got.best_amplitude == pytest.approx(1, abs=0.05)
    # The weights reach the sums: without them the same bars differ.
    if errors:
        plain = zeltrovan.scan(t, y, periods=got.period, method="lomb-scargle")
        assert plain.power.tobytes() != got.power.tobytes()


@pytest.mark.parametrize("terms", [1, 3])
def test_terms_scans_folds_and_rows_are_the_batch_tools(batch, tmp_path, terms):
    t, y, dy = _uneven_series()
    y = y + 0.4 * np.sin(4 * np.pi * t / 1.7 + 0.5)
    data = tmp_path / "series.txt"
    data.write_text("".join(f"{a!r} {b!r} {c!r}\n" for a, b, c in zip(t, y, dy)))
    got = zeltrovan.scan(t, y, grid="auto", method="lomb-scargle", dy=dy, terms=terms)
    period, amplitude, power = _lomb_scargle_points(batch, "--fields", "1,2,3", data, "--scan", "auto",
                                                    "--terms", str(terms))
    assert got.period.tobytes() == period.tobytes()
    assert got.amplitude.tobytes() == amplitude.tobytes() and got.power.tobytes() == power.tobytes()
    folded = zeltrovan.fold(t, y, dy=dy, terms=terms)
    status, out, err = batch("--stage", "fold", "--fields", "1,2,3", "--method", "lomb-scargle", "--terms",
                             str(terms), "--digits", "17", data)
    assert status == 0, err
    expected = np.array([[float(v) for v in line.split("\t")] for line in out.splitlines()])
    assert len(folded) == len(t) and folded.model.base is folded
    assert np.array_equal(folded.phase, expected[:, 0]) and np.array_equal(folded.value, expected[:, 1])
    assert np.array_equal(folded.model, expected[:, 2])
    row = zeltrovan.summary(data, fields=(1, 2, 3), method="lomb-scargle", terms=terms)
    status, out, err = batch("--summary", "--format", "json", "--fields", "1,2,3", "--method", "lomb-scargle",
                             "--terms", str(terms), data)
    assert status == 0, err
    assert row == json.loads(out.splitlines()[0])
    assert row["terms"] == terms and row["peak_to_peak"] > 2


@pytest.mark.parametrize("base,own,errors", [(1, 1, True), (0, 2, False), (2, 0, True)])
def test_multiband_scans_and_rows_are_the_batch_tools(batch, tmp_path, base, own, errors):
    t, y, dy = _uneven_series()
    # Three bands by labels of text and number alike, each its own offset and amplitude.
    labels = np.array(["g", "r", "7"], dtype=object)[np.arange(t.size) % 3]
    y = y + np.where(labels == "r", 1.5, 0) + np.where(labels == "7", -0.6 * np.sin(2 * np.pi * t / 1.7), 0)
    data = tmp_path / "bands.txt"
    data.write_text("".join(f"{a!r} {b!r} {c!r} {d}\n" for a, b, c, d in zip(t, y, dy, labels)))
    got = zeltrovan.scan(t, y, grid="auto", method="multiband", dy=dy if errors else None, bands=labels,
                         terms_base=base, terms_band=own)
    status, out, err = batch("--stage", "spectrum", "--method", "multiband", "--format", "json", "--scan", "auto",
                             "--fields", "1,2,3,4" if errors else "1,2,,4", "--terms-base", str(base),
                             "--terms-band", str(own), data)
    assert status == 0, err
    bars = [json.loads(line) for line in out.splitlines()[:-1]]
    assert got.period.tobytes() == np.array([bar["period"] for bar in bars]).tobytes()
    assert got.amplitude.tobytes() == np.array([bar["amplitude"] for bar in bars]).tobytes()
    assert got.power.tobytes() == np.array([bar["power"] for bar in bars]).tobytes()
    assert abs(got.best_period - 1.7) < 0.01
    fields = (1, 2, 3) if errors else (1, 2)
    row = zeltrovan.summary(data, fields=fields, bands=4, method="multiband", terms_base=base, terms_band=own)
    rows = zeltrovan.survey([data, data], fields=fields, bands=4, method="multiband", terms_base=base,
                            terms_band=own)
    status, out, err = batch("--summary", "--format", "json", "--fields", "1,2,3,4" if errors else "1,2,,4",
                             "--method", "multiband", "--terms-base", str(base), "--terms-band", str(own), data)
    assert status == 0, err
    assert row == json.loads(out.splitlines()[0])
    assert row["band_names"] == "g,r,7" and row["band_points"] == "100,100,100"
    assert _same_rows(rows, [row, row])
    with pytest.raises(zeltrovan.Error, match="needs --method multiband"):
        zeltrovan.scan(t, y, grid="auto", method="lomb-scargle", bands=labels)


def test_the_spectral_window_is_the_batch_tools(batch, tmp_path):
    t, _, dy = _uneven_series()
    data = tmp_path / "series.txt"
    data.write_text("".join(f"{a!r} 0 {c!r}\n" for a, c in zip(t, dy)))
    status, x, y, err = batch.points("--stage", "window", "--fields", "1,2,3", "--scan", "0.2:20:3000", data)
    window = zeltrovan.window(t, dy=dy, grid=(0.2, 20, 3000))
    assert status == 0, err
    assert window.period.tobytes() == x.tobytes() and window.amplitude.tobytes() == y.tobytes()


# The derivative method misreads these exponential gaps (its best is near the span, where the
# refit does not converge): its row says so, with the fit's fields empty, one row a file.
@pytest.mark.parametrize("options,args,found", [
    ({"method": "lomb-scargle", "components": 2}, ["--method", "lomb-scargle", "--components", "2"], 2),
    ({"method": "lomb-scargle", "components": 2, "bootstrap": 20, "seed": 5, "grid": "auto:5:2"},
     ["--method", "lomb-scargle", "--components", "2", "--bootstrap", "20", "--seed", "5", "--scan", "auto:5:2"],
     2),
    ({"components": 2, "grid": "auto"}, ["--components", "2", "--scan", "auto"], 1),
    ({"method": "lomb-scargle", "components": 2, "bootstrap": 20, "block": "auto", "detrend": 1, "segments": 5,
      "snr_width": 0.5, "epoch": "mean"},
     ["--method", "lomb-scargle", "--components", "2", "--bootstrap", "20", "--block", "auto", "--detrend", "1",
      "--segments", "5", "--snr-width", "0.5", "--epoch", "mean"], 2),
])
def test_periodogram_rows_are_the_batch_tools(batch, tmp_path, options, args, found):
    # Two sines, A = 1 at P = 1.7 and A = 0.4 at P = 0.37, for prewhitening to find both.
    t, y, dy = _uneven_series()
    y = y + 0.4 * np.sin(2 * np.pi * t / 0.37 + 1)
    paths = []
    for k in range(3):
        paths.append(tmp_path / f"series-{k}.txt")
        paths[-1].write_text("".join(f"{a!r} {b!r} {c!r}\n" for a, b, c in zip(t, y + k, dy)))
    status, out, err = batch("--summary", "--format", "json", "--fields", "1,2,3", *args, *paths)
    expected = [json.loads(line) for line in out.splitlines()[:-1]]
    assert status == 0, err
    # Read by fields, a row counts the lines left out after its points.
    names = list(zeltrovan.periodogram_columns)
    names.insert(names.index("points") + 1, "skipped")
    assert list(expected[0]) == names
    assert [row["component"] for row in expected] == list(range(1, found + 1)) * 3
    if found == 2:
        assert {round(row["fit_period"], 2) for row in expected} == {1.7, 0.37}
        assert all(row["fap"] < 1e-10 for row in expected)
        assert all((row["fap_bootstrap"] is None) == ("bootstrap" not in options) for row in expected)
    else:
        assert expected[0]["fit_period_error"] is None and "not-converged" in expected[0]["flags"]
        assert "component 1 did not converge" in expected[0]["note"]
    table = zeltrovan.survey(paths, jobs=2, fields=(1, 2, 3), **options)
    assert list(table.columns) == names and _same_rows(table, expected)
    assert zeltrovan.summary(paths[0], fields=(1, 2, 3), **options) == expected[:found]


# The limit of tests/batch/memory_limit.sh's kind, ulimit -v 1200000: too small for the 10^7
# periods of the largest --scan, room enough for a small one. The module's process takes it
# once its imports are done, the batch tool's from its start.
MEMORY_LIMIT = 800_000 * 1024
LIMITED_CALLS = """
import json, resource, sys
import zeltrovan
t, y = [0.0, 1.0, 2.0, 3.0], [0.0, 1.0, 0.0, 1.0]
data, grid = sys.argv[1], tuple(json.loads(sys.argv[2]))
calls = {"survey": lambda: zeltrovan.survey([data, data + ".missing"], grid=grid),
         "summary": lambda: zeltrovan.summary(data, grid=grid),
         "scan": lambda: zeltrovan.scan(t, y, grid=grid),
         "window": lambda: zeltrovan.window(t, grid=grid)}
resource.setrlimit(resource.RLIMIT_AS, (int(sys.argv[3]), resource.RLIM_INFINITY))
outcomes = {}
for name, call in calls.items():
    try:
        result = call()
        if name == "survey":
            rows = result.to_dict("records") if hasattr(result, "to_dict") else result
            outcomes[name] = ["rows", [row["status"] for row in rows]]
        else:
            outcomes[name] = ["ran", None]
    except zeltrovan.Error as error:
        outcomes[name] = [type(error).__name__, error.status, str(error)]
print(json.dumps(outcomes))
"""


def _under_the_limit():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, resource.RLIM_INFINITY))


def _run(args, **how):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, env=dict(os.environ, LC_ALL="C"),
                          **how)


@pytest.mark.parametrize("count,refused", [(10_000_000, True), (1_000, False)])
def test_a_scan_too_large_for_the_memory_is_refused_as_the_batch_tool_refuses(batch, tmp_path, count, refused):
    data = sine_file(tmp_path / "sine.txt", 2_000)
    grid = (0.5, 50, count)
    tool = _run([batch.program, "--summary", "--scan", f"0.5:50:{count}", data], preexec_fn=_under_the_limit)
    module = _run([sys.executable, "-c", LIMITED_CALLS, str(data), json.dumps(grid), str(MEMORY_LIMIT)])
    assert module.returncode == 0, module.stderr
    outcomes = json.loads(module.stdout)
    if refused:
        # Refused before any file is read: no row, not a file's failure to allocate.
        assert tool.returncode == 2 and tool.stdout == "", tool.stderr
        assert tool.stderr.startswith("zeltrovan-batch: the periods of the scan need about 848 MB a file")
        refusal = tool.stderr.removeprefix("zeltrovan-batch: ").rstrip("\n")
        assert outcomes == {name: ["Error", 2, refusal] for name in ("survey", "summary", "scan", "window")}
    else:
        assert tool.returncode == 0, tool.stderr
        assert outcomes == {"survey": ["rows", [0, 3]], "summary": ["ran", None], "scan": ["ran", None],
                            "window": ["ran", None]}
@pytest.mark.parametrize("grid", [{"grid": (0.7, 1.3, 7)}, {"grid": (0.5, 50, 20_000)},
                                  {"periods": np.array([0.7 + k * 0.01234567 for k in range(60)])}])
def test_every_method_prints_the_grids_periods(grid):
    t, y, _ = _uneven_series()
    derivative = zeltrovan.scan(t, y, **grid)
    lomb_scargle = zeltrovan.scan(t, y, method="lomb-scargle", **grid)
    window = zeltrovan.window(t, **grid)
    assert derivative.period.tobytes() == lomb_scargle.period.tobytes() == window.period.tobytes()
    if "periods" in grid:
        assert derivative.period.tobytes() == grid["periods"].tobytes()
    elif grid["grid"][2] == 7:
        assert derivative.period[2] == 0.8272727272727273


def test_a_catalogue_reads_back_as_the_surveys_rows_with_each_files_stamp(batch, tmp_path):
    files = [FIXTURES / name for name in ("three_points.txt", "empty.txt", "nine_intervals_square_wave.txt")]
    files.append(tmp_path / "missing.txt")
    catalogue = tmp_path / "survey.db"
    status, _, err = batch("--format", "sqlite", "--output", catalogue, "--period", "4", *files)
    assert status == 3, err  # the missing file
    read = zeltrovan.read_catalogue(catalogue)
    surveyed = zeltrovan.survey(files, period=4)
    assert list(read.columns) == list(zeltrovan.columns) + ["size", "modified_ns", "options"]
    def plain(frame):
        return [[None if pandas.isna(value) else value for value in row] for row in frame.itertuples(index=False)]

    pandas = pytest.importorskip("pandas")
    assert plain(read[list(zeltrovan.columns)]) == plain(surveyed)
    assert str(read["points"].dtype) == "Int64" and read["best_period"].dtype == float
    assert list(read["size"][:3]) == [os.path.getsize(path) for path in files[:3]]
    assert list(read["modified_ns"][:3]) == [os.stat(path).st_mtime_ns for path in files[:3]]
    assert read["size"].isna()[3] and set(read["options"]) == {"--format sqlite --period 4"}
    # The module's survey writes the same catalogue, its options named as it gives them.
    surveyed_again = zeltrovan.survey(files, period=4, output=tmp_path / "module.db")
    from_module = zeltrovan.read_catalogue(tmp_path / "module.db")
    assert plain(surveyed_again) == plain(surveyed)
    stamped = list(zeltrovan.columns) + ["size", "modified_ns"]
    assert plain(from_module[stamped]) == plain(read[stamped])
    assert all("--period 4" in options for options in from_module["options"])
    with pytest.raises(zeltrovan.Error) as raised:
        zeltrovan.read_catalogue(tmp_path / "none.db")
    assert raised.value.status == 3 and "none.db" in str(raised.value)
    with pytest.raises(zeltrovan.Error) as raised:
        zeltrovan.survey(files, output=tmp_path / "no folder" / "survey.db")
    assert raised.value.status == 3 and "cannot write the catalogue" in str(raised.value)
