"""The box search through the module: the same statistic as astropy's reference, the rows of
a survey of transits and eclipses, and its mistakes."""
import numpy as np
import pytest

import zeltrovan


def transits(t, period, epoch, duration, depth):
    return np.where(np.abs((t - epoch + period / 2) % period - period / 2) < duration / 2, -depth, 0.0)


def light_curve(seed, boxes, cadence=1 / 48, span=27.0, noise=1e-3):
    rng = np.random.default_rng(seed)
    t = np.arange(0, span, cadence)
    y = 1 + rng.normal(0, noise, t.size)
    for box in boxes:
        y += transits(t, *box)
    return t, y


def test_scan_gives_astropy_reference_power_and_depth():
    astropy = pytest.importorskip("astropy.timeseries")
    t, y = light_curve(1, [(2.3, 0.7, 0.2, 4e-3)], cadence=0.05, span=30)
    dy = np.random.default_rng(2).uniform(0.5e-3, 2e-3, t.size)
    periods = np.linspace(1.0, 4.0, 25)
    durations = [0.08, 0.15, 0.25]
    for objective in ("likelihood", "snr"):
        got = zeltrovan.scan(t, y, periods=periods, method="bls", dy=dy, durations=durations, objective=objective)
        want = astropy.BoxLeastSquares(t, y, dy).power(periods, durations, objective=objective, method="slow")
        # The spectrum runs by ascending period, as the periods were given.
        np.testing.assert_array_equal(got.period, periods)
        np.testing.assert_allclose(got.power, want.power, rtol=1e-9)
        np.testing.assert_allclose(got.amplitude, want.depth, rtol=1e-9)
        assert got.best_period == periods[np.argmax(want.power)]


def test_a_survey_finds_two_planets_and_half_an_eclipsing_binary(tmp_path):
    planets = tmp_path / "planets.txt"
    binary = tmp_path / "binary.txt"
    t, y = light_curve(3, [(3.2107, 1.3, 2.5 / 24, 5e-3), (7.91, 2.9, 3.5 / 24, 4e-3)])
    np.savetxt(planets, np.column_stack([t, y]), fmt="%.10f")
    p = 2.6996
    t, y = light_curve(4, [(p, 0.8, 0.12, 1e-2), (p, 0.8 + p / 2, 0.12, 6e-3)])
    np.savetxt(binary, np.column_stack([t, y]), fmt="%.10f")
    rows = zeltrovan.survey([planets, binary], fields=(1, 2), method="bls", grid=(1, 9, 20000),
                            durations=[0.05, 0.08, 0.1, 0.12, 0.15], components=2)
    rows = rows.to_dict("records") if hasattr(rows, "to_dict") else rows
    assert [row["file"] for row in rows] == [str(planets)] * 2 + [str(binary)] * 2
    # Read by fields, a row also counts the lines left out.
    names = list(zeltrovan.box_columns)
    names.insert(names.index("points") + 1, "skipped")
    assert list(rows[0]) == names
    inner, outer, half = rows[0], rows[1], rows[2]
    assert (inner["component"], outer["component"]) == (1, 2)
    # Found: each planet's transits line up within the 30-minute cadence over the span.
    assert abs(inner["period"] - 3.2107) * 8 < 1 / 48
    assert abs(outer["period"] - 7.91) * 3 < 1 / 48
    assert abs(half["period"] - p / 2) < 1e-3
    assert half["odd_even_sigma"] > 3
    assert inner["odd_even_sigma"] < 3
    assert all(row["status"] == 0 for row in rows)


@pytest.mark.parametrize("options, text", [
    ({"objective": "chi2", "grid": (1, 2, 10)}, "unknown objective 'chi2': likelihood or snr"),
    ({"durations": [0.1, 1.5], "grid": (1, 2, 10)}, "every duration must be shorter than the shortest"),
    ({"oversample": 0, "grid": (1, 2, 10)}, "--oversample needs a whole number from 1 to 1000, not '0'"),
    ({}, "--method bls without --scan FROM:TO:COUNT or --scan-periods needs --durations"),
])
def test_bad_box_options_raise_error_with_status_two(options, text):
    t, y = light_curve(5, [])
    with pytest.raises(zeltrovan.Error, match=text) as raised:
        zeltrovan.scan(t, y, method="bls", **options)
    assert raised.value.status == 2


def test_a_grid_beyond_half_the_span_is_noted_and_a_listed_period_shorter_than_a_box_stops(tmp_path):
    path = tmp_path / "planet.txt"
    t, y = light_curve(6, [(3.2107, 1.3, 2.5 / 24, 5e-3)])
    np.savetxt(path, np.column_stack([t, y]), fmt="%.10f")
    long = zeltrovan.summary(path, fields=(1, 2), method="bls", grid=(2, 20, 500), durations=[0.1])
    assert long["status"] == 0
    assert long["note"] == ("the series spans less than two periods of 20.000000: a box of the longest trial "
                            "period is seen fewer than 3 times")
    assert long["period"] > 0
    short = zeltrovan.summary(path, fields=(1, 2), method="bls", periods=[0.05, 2.0], durations=[0.1])
    assert short["status"] == 1
    assert short["note"] == "every duration must be shorter than the shortest trial period"
    assert short["period"] is None or np.isnan(short["period"])
