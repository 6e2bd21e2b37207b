"""survey()'s table has one type a column whatever its rows hold, in the batch tool's order; the
batch tool's JSON reads back to the same table; a survey tells its progress."""
import numpy as np
import pandas
import pytest

import zeltrovan
from conftest import sine_file


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("survey")
    good = [sine_file(folder / f"sine{k}.txt", 3000, period=0.5 + 0.1 * k, seed=k) for k in range(3)]
    short = folder / "short.txt"
    short.write_bytes(b"    1.000   1.0000\r\n")
    return good, [short, folder / "missing.txt"]


def test_columns_have_one_type_and_tables_of_failures_concatenate(files):
    good, bad = files
    clean = zeltrovan.survey(good, method="lomb-scargle")
    failed = zeltrovan.survey(bad, method="lomb-scargle")
    assert list(clean.columns) == list(zeltrovan.periodogram_columns) == list(failed.columns)
    for frame in (clean, failed):
        for name, kind in zeltrovan._zeltrovan.column_types.items():
            if name not in frame:
                continue
            expected = {"real": "float64", "integer": "Int64"}.get(kind, "object")
            if name == "reading":
                expected = "category"
            assert str(frame[name].dtype) == expected, (name, frame[name].dtype)
    assert failed["fap"].isna().all() and failed["component"].isna().all()
    together = pandas.concat([clean, failed], ignore_index=True)
    assert together["fap"].dtype == np.float64 and together["points"].dtype == "Int64"
    assert list(together.nsmallest(2, "fap")["file"]) == list(clean.nsmallest(2, "fap")["file"])
    assert list(together["reading"].cat.categories) == ["none", "M4", "M5", "cancelled", "header"]
    assert list(together["status"]) == [0, 0, 0, 1, 3]


def test_the_batch_tools_json_reads_back_to_the_surveys_table(batch, files, tmp_path):
    good, bad = files
    status, out, err = batch("--summary", "--format", "json", "--method", "lomb-scargle", *good, *bad)
    assert status == 3, err
    path = tmp_path / "rows.jsonl"
    path.write_text(out)
    # The closing object, the run's status, is not a row.
    assert out.splitlines()[-1].startswith('{"messages"')
    read = zeltrovan.read_survey_json(path)
    expected = zeltrovan.survey(good + bad, method="lomb-scargle")
    expected["file"] = expected["file"].map(str)
    pandas.testing.assert_frame_equal(read, expected)


def test_progress_goes_to_a_callable_or_a_tqdm_bar(files, capsys):
    good, bad = files
    seen = []
    zeltrovan.survey(good + bad + [(np.arange(10.0), np.sin(np.arange(10.0)))], jobs=2,
                     progress=lambda done, total: seen.append((done, total)))
    assert seen[-1] == (6, 6) and all(total == 6 for _, total in seen)
    assert [done for done, _ in seen] == sorted(set(done for done, _ in seen))
    pytest.importorskip("tqdm")
    zeltrovan.survey(good, progress=True)
    assert "3/3" in capsys.readouterr().err
