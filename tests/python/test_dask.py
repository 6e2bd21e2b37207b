"""zeltrovan.dask on a local cluster of two worker processes gives survey()'s rows."""
import pytest

import zeltrovan
from conftest import FIXTURES, sine_file

distributed = pytest.importorskip("distributed")
import zeltrovan.dask  # noqa: E402


def test_a_survey_over_two_workers_is_the_local_survey(tmp_path):
    periods = [0.4, 0.6, 0.8, 1.0, 0.5, 0.7]
    files = [sine_file(tmp_path / f"sine-{k}.txt", 3_000, period=p, seed=k) for k, p in enumerate(periods)]
    files += [FIXTURES / "decreasing_time.txt", tmp_path / "missing.txt"]
    local = zeltrovan.survey(files, grid=(0.3, 3, 500))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            spread = zeltrovan.dask.survey(client, files, grid=(0.3, 3, 500))
            # The periodogram's columns, a file's component rows together and in order.
            components = zeltrovan.dask.survey(client, files, method="lomb-scargle", components=2)
            boxes = zeltrovan.dask.survey(client, files, method="bls", grid=(0.3, 3, 500), durations=[0.02, 0.05],
                                          components=2)
            workers = client.run(lambda: __import__("os").getpid())
    assert len(workers) == 2
    assert spread.equals(local), (spread, local)
    local_components = zeltrovan.survey(files, method="lomb-scargle", components=2)
    assert list(components.columns) == list(zeltrovan.periodogram_columns)
    assert components.equals(local_components), (components, local_components)
    local_boxes = zeltrovan.survey(files, method="bls", grid=(0.3, 3, 500), durations=[0.02, 0.05], components=2)
    assert list(boxes.columns) == list(zeltrovan.box_columns)
    assert boxes.equals(local_boxes), (boxes, local_boxes)
    # Rows in the order given: each file's best period is its own sine's.
    assert all(abs(best / period - 1) < 0.05 for best, period in zip(local["best_period"], periods))
    assert list(local["status"][-2:]) == [4, 3]
