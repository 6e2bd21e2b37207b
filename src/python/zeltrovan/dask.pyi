from collections.abc import Iterable
from os import PathLike

import dask.dataframe
import distributed

# A lazily built frame of zeltrovan.survey()'s rows, partition_size files a partition.
def survey(
    client: distributed.Client,
    paths: Iterable[str | bytes | PathLike[str] | PathLike[bytes]],
    *,
    partition_size: int | None = None,
    progress: bool = False,
    **options: str | int | float | Iterable[int | float | str] | None,
) -> dask.dataframe.DataFrame: ...
