"""A survey over a Dask cluster: one file a task, rows in the order given.

    from distributed import Client
    import zeltrovan.dask
    client = Client(cluster)                         # a LocalCluster, SLURMCluster, ...
    table = zeltrovan.dask.survey(client, paths, grid=(0.5, 50, 100_000))

Every worker needs the zeltrovan package and the files under the same paths. A task's file
runs on all the CPUs its worker may use, so a worker of one thread a machine is the natural
shape.
"""

from __future__ import annotations

import zeltrovan


def survey(client, paths, **options):
    """zeltrovan.survey() of paths with each file a task on client's workers.

    options are zeltrovan.summary()'s. Returns the rows in the order of paths, as
    zeltrovan.survey() does: a pandas DataFrame when pandas imports, a list of dicts
    otherwise. A file's failure is its row; a worker lost for good fails the survey.
    """
    paths = list(paths)
    # pure=False: a file may have changed since an earlier survey of the same path.
    futures = client.map(_file_rows, paths, pure=False, **options)
    done = client.gather(futures)
    names = done[0][0] if done else zeltrovan._survey_rows([], **options)[0]
    return zeltrovan._table([row for _, rows in done for row in rows], names)


def _file_rows(path, **options):
    """The columns and the rows of one file, each component's its own."""
    return zeltrovan._survey_rows([path], 1, **options)
