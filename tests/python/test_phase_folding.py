"""Phase dispersion minimization and conditional entropy through the module."""
import numpy as np
import pytest

import zeltrovan


def eclipsing_binary(seed, period=2.6996):
    """Eclipses of 1 % and 0.6 %, 0.2 d long, half a period apart, at a 30-minute cadence."""
    rng = np.random.default_rng(seed)
    t = np.arange(0, 27, 1 / 48)
    y = 1 + rng.normal(0, 1e-3, t.size)
    for epoch, depth in ((0.8, 0.01), (0.8 + period / 2, 0.006)):
        y[np.abs((t - epoch + period / 2) % period - period / 2) < 0.1] -= depth
    return t, y


@pytest.mark.parametrize("method, bins", [("pdm", 50), ("ce", (50, 5))])
def test_the_lowest_statistic_is_at_the_full_period_of_an_eclipsing_binary(tmp_path, method, bins):
    t, y = eclipsing_binary(6)
    path = tmp_path / "binary.txt"
    np.savetxt(path, np.column_stack([t, y]), fmt="%.10f")
    row = zeltrovan.summary(path, fields=(1, 2), method=method, bins=bins, grid=(1, 4, 6000))
    assert abs(row["best_period"] - 2.6996) < 2e-3
    assert row["power"] == row["best_amplitude"]
    if method == "pdm":
        assert row["fap"] < 1e-10
    else:
        assert row["fap"] is None or np.isnan(row["fap"])
    # The file's values, rounded as written.
    t, y = np.loadtxt(path, unpack=True)
    spectrum = zeltrovan.scan(t, y, grid=(1, 4, 6000), method=method, bins=bins)
    assert spectrum.best_period == row["best_period"]
    # The statistic is the spectrum's amplitude and power alike, lowest at the best period.
    np.testing.assert_array_equal(spectrum.power, spectrum.amplitude)
    assert spectrum.power.min() == row["power"]


def test_theta_of_noise_by_the_bootstrap_is_often_reached(tmp_path):
    rng = np.random.default_rng(9)
    t = np.sort(rng.uniform(0, 20, 300))
    noise = tmp_path / "noise.txt"
    np.savetxt(noise, np.column_stack([t, rng.normal(0, 1, t.size)]), fmt="%.10f")
    binary = tmp_path / "binary.txt"
    np.savetxt(binary, np.column_stack(eclipsing_binary(10)), fmt="%.10f")
    rows = zeltrovan.survey([noise, binary], fields=(1, 2), method="pdm", grid=(1, 4, 300), bootstrap=40, bins=20)
    rows = rows.to_dict("records") if hasattr(rows, "to_dict") else rows
    # Noise's lowest theta is as low in many permutations; a binary's in none.
    assert 0.05 < rows[0]["fap_bootstrap"] <= 1
    assert rows[1]["fap_bootstrap"] == 0
    again = zeltrovan.summary(noise, fields=(1, 2), method="pdm", grid=(1, 4, 300), bootstrap=40, bins=20)
    assert again["fap_bootstrap"] == rows[0]["fap_bootstrap"]


def test_covers_change_theta_and_pdm_takes_one_number_of_bins():
    t, y = eclipsing_binary(7)
    one = zeltrovan.scan(t, y, grid=(1, 4, 50), method="pdm", covers=1).power
    three = zeltrovan.scan(t, y, grid=(1, 4, 50), method="pdm", covers=3).power
    assert not np.array_equal(one, three)
    with pytest.raises(zeltrovan.Error, match="--bins for --method pdm is one number") as raised:
        zeltrovan.scan(t, y, grid=(1, 4, 50), method="pdm", bins=(10, 5))
    assert raised.value.status == 2
