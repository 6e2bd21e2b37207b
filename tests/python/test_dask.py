"""zeltrovan.dask on a local cluster of two worker processes gives survey()'s rows, lazily, and
runs again a partition whose worker dies."""
import errno
import os
import pathlib
import signal
import time

import pytest

import zeltrovan
from conftest import FIXTURES, sine_file

distributed = pytest.importorskip("distributed")
pandas = pytest.importorskip("pandas")
import zeltrovan.dask  # noqa: E402


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster:
        with distributed.Client(cluster) as client:
            yield client


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("survey")
    periods = [0.4, 0.6, 0.8, 1.0, 0.5, 0.7]
    files = [sine_file(folder / f"sine-{k}.txt", 3_000, period=p, seed=k) for k, p in enumerate(periods)]
    return files + [FIXTURES / "decreasing_time.txt", folder / "missing.txt"]


@pytest.mark.parametrize("options", [
    dict(grid=(0.3, 3, 500)),
    dict(grid=(0.3, 3, 500), partition_size=3),
    # Several rows a file: each file's component rows together, numbered as the local survey's.
    dict(method="lomb-scargle", components=2, partition_size=3),
    dict(method="bls", grid=(0.3, 3, 500), durations=[0.02, 0.05], components=2, partition_size=1),
], ids=["default-partitions", "partitions-of-3", "components", "boxes"])
def test_the_computed_frame_is_the_local_survey(client, files, options):
    partition_size = options.pop("partition_size", None)
    frame = zeltrovan.dask.survey(client, files, partition_size=partition_size, **options)
    expected = -(-len(files) // partition_size) if partition_size else len(files)
    assert frame.npartitions == expected
    pandas.testing.assert_frame_equal(frame.compute(), zeltrovan.survey(files, **options))


def test_rows_come_in_the_order_given_with_known_divisions(client, files):
    frame = zeltrovan.dask.survey(client, files[::-1], partition_size=3)
    assert frame.known_divisions
    assert list(frame.loc[2:4].compute()["file"]) == [os.fspath(path) for path in files[::-1][2:5]]
    assert list(frame["status"].compute()[:2]) == [3, 4]


def test_nothing_is_read_before_the_frame_is_computed(client, tmp_path):
    later = tmp_path / "written-after.txt"
    frame = zeltrovan.dask.survey(client, [later])
    sine_file(later, 2_000)
    assert list(frame.compute()["status"]) == [0]


def test_bad_arguments_raise_before_any_task(client, files):
    with pytest.raises(zeltrovan.Error):
        zeltrovan.dask.survey(client, files, method="no-such-method")
    with pytest.raises(TypeError):
        zeltrovan.dask.survey(client, "a-b.txt")
    for size in (0, 2.5, True):
        with pytest.raises(ValueError, match="partition_size"):
            zeltrovan.dask.survey(client, files, partition_size=size)
    empty = zeltrovan.dask.survey(client, [])
    assert list(empty.columns) == list(zeltrovan.columns) and len(empty.compute()) == 0


def test_progress_shows_dasks_bar_over_the_persisted_frame(client, files, capsys):
    frame = zeltrovan.dask.survey(client, files, partition_size=2, progress=True)
    assert "100% Completed" in capsys.readouterr().out
    pandas.testing.assert_frame_equal(frame.compute(), zeltrovan.survey(files))


def _writer_once_read(fifo, deadline):
    """A write end of the FIFO as soon as a reader holds it open."""
    while True:
        try:
            return os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as failure:
            if failure.errno != errno.ENXIO or time.monotonic() > deadline:
                raise
            time.sleep(0.02)


def _holds(pid, path):
    """Whether process pid has path open."""
    try:
        links = [os.readlink(link) for link in pathlib.Path(f"/proc/{pid}/fd").iterdir()]
    except (FileNotFoundError, PermissionError):
        return False
    return os.path.realpath(path) in links


def _exited(pid):
    """Whether process pid has ended (a zombie holds no files)."""
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except FileNotFoundError:
        return True
    return stat.rsplit(")", 1)[1].split()[0] in ("Z", "X")


def test_a_partition_whose_worker_dies_runs_again(client, files, tmp_path):
    # A FIFO holds its partition's task on a worker until it is written. Once the worker reads
    # it, a regular file takes its name and the worker is killed: the task's second run reads
    # that file.
    fifo = tmp_path / "stream.txt"
    os.mkfifo(fifo)
    paths = files[:4] + [fifo] + files[4:]
    future = client.compute(zeltrovan.dask.survey(client, paths, partition_size=2))
    deadline = time.monotonic() + 60
    writer = _writer_once_read(fifo, deadline)
    readers = [pid for pid in client.run(os.getpid).values() if _holds(pid, fifo)]
    assert len(readers) == 1
    (tmp_path / "regular.txt").write_bytes(files[0].read_bytes())
    os.replace(tmp_path / "regular.txt", fifo)
    os.kill(readers[0], signal.SIGKILL)
    while not _exited(readers[0]):
        assert time.monotonic() < deadline
        time.sleep(0.02)
    os.close(writer)
    pandas.testing.assert_frame_equal(future.result(timeout=60), zeltrovan.survey(paths))
