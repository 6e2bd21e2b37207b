from collections.abc import Iterable
from os import PathLike
from typing import Any

def survey(client: Any, paths: Iterable[str | PathLike[str]], **options: Any) -> Any: ...
