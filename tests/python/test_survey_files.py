"""Survey files through the module, as zeltrovan-batch reads them: fields named by a header,
errors as dy, rows without a point left out and counted, the reading's hints as its message, and
FITS light curves."""
import ctypes

import numpy as np
import pytest

import zeltrovan


def _write(path, text):
    path.write_text(text)
    return path


def test_named_fields_give_errors_as_dy_and_count_the_rows_left_out(tmp_path, batch):
    path = _write(tmp_path / "lc.csv", "# pipeline output\nFLUX,time,flux_err\n10,1,0.5\n\n20,2,nan\n"
                                        "# gap\n30,3,0.25\nNA,4,1\n")
    reading = zeltrovan.read(path, fields=("time", "flux", "flux_err"), delimiter=",")
    assert reading.t.tolist() == [1.0, 3.0] and reading.y.tolist() == [10.0, 30.0]
    assert reading.dy.tolist() == [0.5, 0.25] and reading.dy.base is reading
    assert reading.skipped == 4 and reading.end == "none" and reading.message is None
    # Numbers and names mix; without an error field dy is None, and an error not read is no
    # missing value.
    plain = zeltrovan.read(path, fields=(2, "flux"), delimiter=",")
    assert plain.dy is None and plain.t.tolist() == [1.0, 2.0, 3.0] and plain.skipped == 3
    # missing="stop" ends the reading at the first such line, as the batch tool does.
    stopped = zeltrovan.read(path, fields=("time", "flux"), delimiter=",", missing="stop")
    status, out, _ = batch("--stage", "import", "--fields", "time,flux", "--delimiter", ",", "--missing",
                           "stop", path)
    assert stopped.end == "M5" and len(stopped) == 1 and status == 4 and out == "1\t10\n"
    # The summary of the same file counts them too.
    assert zeltrovan.summary(path, fields=("time", "flux", "flux_err"), delimiter=",")["skipped"] == 4


def test_a_header_without_the_named_field_raises_error_with_the_names_found(tmp_path):
    path = _write(tmp_path / "lc.csv", "time,flux\n1,10\n")
    with pytest.raises(zeltrovan.Error) as raised:
        zeltrovan.read(path, fields=("time", "pdcsap_flux"), delimiter=",")
    assert raised.value.status == 1
    assert str(raised.value) == 'The header names no field "pdcsap_flux"; it names: "time", "flux"'
    row = zeltrovan.summary(path, fields=("time", "pdcsap_flux"), delimiter=",")
    assert row["status"] == 1 and row["reading"] == "header" and row["points"] == 0


def test_line_feed_files_read_with_line_ends_any_and_say_so_otherwise(tmp_path, batch):
    path = _write(tmp_path / "lf.txt", "".join(f"{t:9.4f} {t * 2:8.4f}\n" for t in range(1, 6)))
    cr = zeltrovan.read(path)
    status, _, err = batch("--stage", "import", path)
    assert len(cr) == 1 and status == 0
    assert cr.message is not None and cr.message in err and "--line-ends any" in cr.message
    lf = zeltrovan.read(path, line_ends="any")
    assert lf.t.tolist() == [1.0, 2.0, 3.0, 4.0, 5.0] and lf.message is None


def test_fields_read_with_a_point_whatever_the_separator_of_the_positions(tmp_path):
    path = _write(tmp_path / "points.csv", "t;v\n0.5;1.25\n1.5;2.5\n")
    reading = zeltrovan.read(path, fields=("t", "v"), delimiter=";")
    assert reading.t.tolist() == [0.5, 1.5] and reading.y.tolist() == [1.25, 2.5]
    comma = zeltrovan.read(_write(tmp_path / "comma.csv", "t;v\n0,5;1,25\n"), fields=("t", "v"), delimiter=";",
                           decimal_separator=",")
    assert comma.t.tolist() == [0.5] and comma.y.tolist() == [1.25]


def _write_light_curve(path, t, flux, error, quality):
    """A TESS-like table written through cfitsio itself: TIME (D), PDCSAP_FLUX and its _ERR (E),
    QUALITY (J), EXTNAME LIGHTCURVE."""
    cfitsio = ctypes.CDLL("libcfitsio.so.10")
    file, status = ctypes.c_void_p(), ctypes.c_int(0)
    cfitsio.ffinit(ctypes.byref(file), f"!{path}".encode(), ctypes.byref(status))
    cfitsio.ffcrim(file, 8, 0, None, ctypes.byref(status))
    names = (ctypes.c_char_p * 4)(b"TIME", b"PDCSAP_FLUX", b"PDCSAP_FLUX_ERR", b"QUALITY")
    forms = (ctypes.c_char_p * 4)(b"D", b"E", b"E", b"J")
    rows = ctypes.c_longlong(len(t))
    cfitsio.ffcrtb(file, 2, rows, 4, names, forms, None, b"LIGHTCURVE", ctypes.byref(status))
    for number, values in enumerate((t, flux, error, quality), start=1):
        column = np.ascontiguousarray(values, dtype=np.float64)
        cfitsio.ffpcld(file, number, ctypes.c_longlong(1), ctypes.c_longlong(1), rows,
                       column.ctypes.data_as(ctypes.POINTER(ctypes.c_double)), ctypes.byref(status))
    cfitsio.ffclos(file, ctypes.byref(status))
    assert status.value == 0
    return path


def test_a_fits_light_curve_reads_its_good_rows_with_dy(tmp_path, batch):
    nan = float("nan")
    path = _write_light_curve(tmp_path / "lc.fits", [1.0, 2.0, 3.0, 4.0, 5.0], [10, 20, nan, 40, 50],
                              [0.5, 0.25, 1, 2, 4], [0, 0, 0, 8, 0])
    reading = zeltrovan.read(path)
    status, out, _ = batch("--stage", "import", path)
    assert status == 0 and out == "1\t10\n2\t20\n5\t50\n"
    assert reading.t.tolist() == [1.0, 2.0, 5.0] and reading.y.tolist() == [10.0, 20.0, 50.0]
    assert reading.dy.tolist() == [0.5, 0.25, 4.0] and reading.skipped == 2
    flagged = zeltrovan.read(path, quality="any", hdu="lightcurve")
    assert flagged.t.tolist() == [1.0, 2.0, 4.0, 5.0] and flagged.skipped == 1
    with pytest.raises(zeltrovan.Error) as raised:
        zeltrovan.read(path, hdu=2)
    assert raised.value.status == 1 and "the file holds HDUs 0 to 1, not 2" in str(raised.value)


def test_a_table_of_many_series_gives_the_batch_tools_rows(tmp_path, batch):
    rows = ["star,time,flux"]
    for i in range(30):
        for star in ("b", "a") if i % 3 else ("a",):
            rows.append(f"{star},{0.37 * i + 0.05 * (star == 'b'):.6f},{np.sin(i * (1.1 if star == 'a' else 0.7)):.9f}")
    path = _write(tmp_path / "table.csv", "\n".join(rows) + "\n")
    options = dict(fields=("time", "flux"), delimiter=",", method="lomb-scargle")
    table = zeltrovan.survey_table(path, group_by="star", **options)
    listed = zeltrovan.summary(path, group_by="STAR", **options)
    status, out, _ = batch("--summary", "--format", "csv", "--method", "lomb-scargle", "--fields", "time,flux",
                           "--delimiter", ",", "--group-by", "star", path)
    lines = out.splitlines()
    assert status == 0 and lines[0].startswith("file,series,points,skipped,")
    records = table.to_dict("records") if hasattr(table, "to_dict") else table
    assert [row["series"] for row in records] == ["a", "b"] == [row["series"] for row in listed]
    assert [row["points"] for row in listed] == [30, 20]
    for row, line in zip(listed, lines[1:]):
        assert line.split(",")[1:4] == [row["series"], str(row["points"]), str(row["skipped"])]
        assert float(line.split(",")[lines[0].split(",").index("best_period")]) == row["best_period"]
    # A group field the header lacks is the table's one row, status 1, with the names found.
    missing = zeltrovan.summary(path, group_by="object", **options)
    assert len(missing) == 1 and missing[0]["status"] == 1
    assert missing[0]["note"] == 'The header names no field "object"; it names: "star", "time", "flux"'
