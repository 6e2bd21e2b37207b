"""periodogram() and summary() of arrays give what zeltrovan-batch gives a file holding the same
points, bit for bit: the row, its significance, refit and prewhitening; the model agrees with
astropy's at a given frequency."""
import json

import numpy as np
import pandas
import pytest

import zeltrovan

RNG = np.random.default_rng(3)
T = np.sort(RNG.uniform(0, 20, 300))
Y = 1.5 * np.sin(2 * np.pi * T / 2.7 + 0.3) + 0.8 * np.sin(2 * np.pi * T / 0.77) + RNG.normal(0, 0.5, 300)
DY = RNG.uniform(0.4, 0.6, 300)


@pytest.fixture(scope="module")
def points(tmp_path_factory):
    """The arrays written to a file of three fields, each number with the digits that read back
    to it."""
    path = tmp_path_factory.mktemp("arrays") / "points.txt"
    path.write_text("".join(f"{a!r} {b!r} {c!r}\n" for a, b, c in zip(T, Y, DY)))
    return path


def batch_rows(batch, path, *options):
    status, out, err = batch("--summary", "--format", "json", "--fields", "1,2,3", *options, path)
    assert status == 0, err
    return [json.loads(line) for line in out.splitlines()[:-1]]


def same_row(array_row, file_row):
    """Every field the array's row has equals the file's (the file's own name aside), None for None."""
    differing = {name: (value, file_row[name]) for name, value in array_row.items()
                 if name != "file" and value != file_row[name]}
    assert not differing and array_row["file"] is None


def test_the_periodograms_row_is_the_batch_tools_row_of_a_file_of_the_points(batch, points):
    gram = zeltrovan.periodogram(T, Y, DY)
    expected = batch_rows(batch, points, "--method", "lomb-scargle")[0]
    same_row(zeltrovan.summary((T, Y, DY), method="lomb-scargle"), expected)
    same_row(zeltrovan.summary(np.column_stack([T, Y, DY]), method="lomb-scargle"), expected)
    best = gram.best()
    assert (best["period"], best["amplitude"], best["power"]) == (
        expected["best_period"], expected["best_amplitude"], expected["power"])
    assert best["frequency"] == 1 / expected["best_period"]
    assert gram.false_alarm_probability() == expected["fap"]
    assert gram.refit() == {name: expected[name] for name in gram.refit()}
    assert {"fit_period", "fit_amplitude_error", "fit_phase_error_white", "noise_beta"} <= set(gram.refit())
    parameters = gram.model_parameters()
    assert (parameters["fit_period"], parameters["fit_amplitude"], parameters["fit_phase"],
            parameters["epoch"]) == (expected["fit_period"], expected["fit_amplitude"], expected["fit_phase"],
                                     expected["fit_epoch"])
    # The spectrum's peak is the row's best, the power at the highest frequency of the grid.
    assert gram.frequency[np.argmax(gram.power)] == 1 / gram.period[np.argmax(gram.power)]
    assert np.max(gram.amplitude) == expected["best_amplitude"]
    assert np.all(np.diff(gram.frequency) > 0)


def test_prewhitening_and_the_bootstrap_are_the_batch_tools(batch, points):
    gram = zeltrovan.periodogram(T, Y, DY)
    expected = batch_rows(batch, points, "--method", "lomb-scargle", "--components", "3")
    found = gram.prewhiten(3)
    assert len(found) == len(expected) >= 2
    for array_row, file_row in zip(found.to_dict("records"), expected):
        # The table's NaN and NA are the row's empty fields.
        array_row = {name: (None if pandas.isna(value) else value) for name, value in array_row.items()}
        same_row({**array_row, "file": None, "reading": str(array_row["reading"])}, file_row)
    drawn = batch_rows(batch, points, "--method", "lomb-scargle", "--bootstrap", "200", "--seed", "7")[0]
    assert gram.false_alarm_probability(method="bootstrap", bootstrap=200, seed=7) == drawn["fap_bootstrap"]


def test_a_given_power_has_baluevs_probability_and_the_level_inverts_it():
    gram = zeltrovan.periodogram(T, Y, DY)
    peak = gram.best()["power"]
    assert gram.false_alarm_probability(peak) == pytest.approx(gram.false_alarm_probability(), rel=1e-12)
    probabilities = gram.false_alarm_probability(np.array([0.05, 0.1, 0.2]))
    assert probabilities.shape == (3,) and np.all(np.diff(probabilities) < 0)
    levels = gram.false_alarm_level([0.5, 0.01, 1e-6])
    assert np.all(np.diff(levels) > 0)
    assert gram.false_alarm_probability(levels) == pytest.approx([0.5, 0.01, 1e-6], rel=1e-9)


def test_the_model_at_a_frequency_is_astropys_and_at_the_refit_fits_the_points():
    timeseries = pytest.importorskip("astropy.timeseries")
    gram = zeltrovan.periodogram(T, Y, DY)
    times = np.linspace(0, 20, 50)
    for frequency in (1 / 2.7, 1 / 0.77, 0.123):
        expected = timeseries.LombScargle(T, Y, DY).model(times, frequency)
        assert gram.model(times, frequency) == pytest.approx(expected, rel=1e-9, abs=1e-12)
    # The refit's sine leaves the other component and the noise, no more.
    residuals = Y - gram.model(T)
    assert np.std(residuals) < np.std(Y - np.mean(Y)) * 0.8
    harmonic = zeltrovan.periodogram(T, Y, DY, terms=2).model_parameters()
    assert len(harmonic["harmonics"]) == 2


def test_the_trial_frequencies_may_be_given_and_scan_needs_none():
    gram = zeltrovan.periodogram(T, Y, DY, frequency=np.linspace(0.05, 2, 400))
    assert gram.frequency == pytest.approx(np.linspace(0.05, 2, 400), rel=1e-15)
    by_period = zeltrovan.periodogram(T, Y, DY, period=1 / np.linspace(0.05, 2, 400))
    assert by_period.power.tobytes() == gram.power.tobytes()
    # The default method's scan on the automatic grid.
    assert zeltrovan.scan(T, Y).amplitude.tobytes() == zeltrovan.scan(T, Y, grid="auto").amplitude.tobytes()
