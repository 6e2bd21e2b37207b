"""A survey over a Dask cluster: partitions of files, a lazily built dask DataFrame of the rows.

    from distributed import Client
    import zeltrovan.dask
    client = Client(cluster)                         # a LocalCluster, SLURMCluster, ...
    table = zeltrovan.dask.survey(client, paths, grid=(0.5, 50, 100_000))
    table.to_parquet("survey/")                      # or table.compute(): zeltrovan.survey()'s rows

Every worker needs the zeltrovan package and the files under the same paths. A partition runs
its files in parallel on the worker's share of its machine's CPUs: the CPUs a worker process
may use, split among the threads of every worker on that host.
"""

from __future__ import annotations

import math
import os
import uuid
from collections import defaultdict

import zeltrovan

# Partitions a worker thread gets by default: enough to even out files of unequal cost, few
# enough that a partition's start costs little beside its files.
PARTITIONS_PER_THREAD = 4


def survey(client, paths, *, partition_size=None, progress=False, **options):
    """zeltrovan.survey() of paths, partition_size files a task on client's workers.

    options are zeltrovan.summary()'s, checked here before any task is sent (a bad one
    raises zeltrovan.Error). partition_size defaults to the files spread over about four
    partitions a worker thread. Returns a dask.dataframe.DataFrame built lazily: nothing runs
    until it is computed (or persisted, written, ...) on the cluster, and .compute() gives
    zeltrovan.survey()'s DataFrame, the rows in the order of paths. With one row a file (no
    components or group_by) the index is the file's position in paths and the partitions'
    divisions are known.

    progress=True persists the frame on the cluster and shows Dask's progress bar of its
    partitions (distributed.progress: a text bar in a terminal, until the survey ends; a
    widget in a notebook), returning the persisted frame.

    A file's failure is its row. A partition whose worker dies is run again on another by
    the scheduler, up to its distributed.scheduler.allowed-failures (default 3), after which
    the computation raises distributed.KilledWorker.
    """
    import dask
    import dask.dataframe

    if isinstance(paths, (str, bytes)):
        raise TypeError("paths must be an iterable of paths, not a single str or bytes")
    files = [os.fspath(path) for path in paths]
    names = zeltrovan._survey_rows([], **options)[0]
    meta = zeltrovan._table([], names)
    if not files:
        return dask.dataframe.from_pandas(meta, npartitions=1)
    workers = client.scheduler_info()["workers"]
    if partition_size is None:
        threads = sum(worker["nthreads"] for worker in workers.values())
        partition_size = math.ceil(len(files) / (PARTITIONS_PER_THREAD * max(threads, 1)))
    elif not isinstance(partition_size, int) or isinstance(partition_size, bool) or partition_size < 1:
        raise ValueError(f"partition_size must be a whole number from 1, not {partition_size!r}")
    firsts = range(0, len(files), partition_size)
    one_row_a_file = options.get("components") is None and options.get("group_by") is None
    # A token of its own for every survey: a file may have changed since an earlier one of the
    # same paths, and the paths need no hashing.
    frame = dask.dataframe.from_map(_partition, [files[first:first + partition_size] for first in firsts], firsts,
                                    args=(_hosts(workers), names, options), meta=meta,
                                    divisions=(*firsts, len(files) - 1) if one_row_a_file else None,
                                    label="zeltrovan-survey", token=uuid.uuid4().hex, enforce_metadata=False)
    if not one_row_a_file:
        # Rows a file vary: each partition's first row number is the count of the rows before
        # it, a chain that moves only the counts between workers.
        parts = frame.to_delayed()
        offsets = [0]
        for part in parts[:-1]:
            offsets.append(dask.delayed(_after, pure=True)(offsets[-1], part))
        numbered = [dask.delayed(_numbered, pure=True)(part, offset) for part, offset in zip(parts, offsets)]
        frame = dask.dataframe.from_delayed(numbered, meta=meta, verify_meta=False, prefix="zeltrovan-survey-rows")
    if progress:
        import distributed

        frame = client.persist(frame)
        distributed.progress(frame)
    return frame


def _hosts(workers):
    """For each worker's address: its rank among the workers of its host and the threads of
    them all, which split that machine's CPUs."""
    on_host = defaultdict(list)
    for address, worker in sorted(workers.items()):
        on_host[worker["host"]].append(address)
    hosts = {}
    for addresses in on_host.values():
        threads = sum(workers[address]["nthreads"] for address in addresses)
        hosts.update((address, (rank, threads)) for rank, address in enumerate(addresses))
    return hosts


def _partition(files, first, hosts, names, options):
    """The rows of files as a DataFrame, indexed by the files' positions when each has one row.
    On a worker its files in flight are its thread's share of its host's CPUs (the CPUs its
    process may use over the threads of the host's workers, the remainder to the first
    ones); elsewhere every CPU this process may use."""
    jobs = None
    try:
        from distributed import get_worker

        worker = get_worker()
    except (ImportError, ValueError):
        pass
    else:
        # A worker that joined after the survey was built counts its own threads alone.
        rank, threads = hosts.get(worker.address, (0, worker.state.nthreads))
        share, extra = divmod(zeltrovan.usable_cpus(), threads)
        jobs = min(max(1, share + (rank < extra)), len(files))
    rows = zeltrovan._survey_rows(files, jobs, **options)[1]
    frame = zeltrovan._table(rows, names)
    # Where files have several rows the survey numbers them afterwards.
    if len(frame) == len(files):
        frame.index = range(first, first + len(files))
    return frame


def _after(offset, frame):
    """The first row number after frame's rows."""
    return offset + len(frame)


def _numbered(frame, offset):
    """frame's rows numbered from offset, as they stand in the whole survey; the partition
    itself, which other tasks read, is left as it is."""
    return frame.set_axis(range(offset, offset + len(frame)), axis=0, copy=False)
