from collections.abc import Iterable, Sequence
from os import PathLike
from typing import Any, Literal

import numpy as np
import numpy.typing as npt

__version__: str
columns: tuple[str, ...]
periodogram_columns: tuple[str, ...]
box_columns: tuple[str, ...]

_ArrayLike = npt.ArrayLike
_Box = str | int | float
_Path = str | PathLike[str]
_Grid = tuple[float, float, int] | str
_Method = Literal["derivative", "lomb-scargle", "bls", "pdm", "ce", "multiband"]
_Objective = Literal["likelihood", "snr"]

# Every mistake any call finds, whoever checks it: status 2 for a bad argument value (an
# option, a grid, periods, a count, the arrays, a scan too large for the memory), 1 for a step
# that stopped on the data, 3 for a failure (a file that cannot be read). A ValueError, as a
# bad argument value is in numpy and astropy; a wrong type stays a TypeError.
class Error(ValueError):
    status: int

# What every result of the chain has, as the extension's _ChainResult.
class _ChainResult:
    @property
    def messages(self) -> list[str]: ...
    @property
    def removed(self) -> int | None: ...
    @property
    def deriv_mean(self) -> float | None: ...
    def __len__(self) -> int: ...

class Series(_ChainResult):
    @property
    def t(self) -> npt.NDArray[np.float64]: ...
    @property
    def y(self) -> npt.NDArray[np.float64]: ...

class Reading(Series):
    @property
    def end(self) -> Literal["none", "M4", "M5"]: ...
    @property
    def message(self) -> str | None: ...
    @property
    def dy(self) -> npt.NDArray[np.float64] | None: ...
    @property
    def skipped(self) -> int: ...

class Spectrum(_ChainResult):
    @property
    def period(self) -> npt.NDArray[np.float64]: ...
    @property
    def amplitude(self) -> npt.NDArray[np.float64]: ...
    @property
    def power(self) -> npt.NDArray[np.float64] | None: ...
    @property
    def best_period(self) -> float | None: ...
    @property
    def best_amplitude(self) -> float | None: ...

class Folded(_ChainResult):
    @property
    def phase(self) -> npt.NDArray[np.float64]: ...
    @property
    def value(self) -> npt.NDArray[np.float64]: ...
    @property
    def model(self) -> npt.NDArray[np.float64]: ...

def usable_cpus() -> int: ...
def read(
    path: _Path,
    *,
    time_from: _Box = ...,
    time_to: _Box = ...,
    func_from: _Box = ...,
    func_to: _Box = ...,
    skip: _Box = ...,
    fields: tuple[int | str, int | str] | tuple[int | str, int | str, int | str] | None = None,
    delimiter: str | None = None,
    decimal_separator: str | None = None,
    line_ends: Literal["cr", "any"] | None = None,
    missing: Literal["skip", "stop"] | None = None,
    hdu: int | str | None = None,
    quality: Literal["good", "any"] | None = None,
) -> Reading: ...
def derivative(t: _ArrayLike, y: _ArrayLike) -> Series: ...
def sigma(t: _ArrayLike, y: _ArrayLike) -> Series: ...
def offset(t: _ArrayLike, y: _ArrayLike) -> Series: ...
def spectrum(t: _ArrayLike, y: _ArrayLike, period: _Box = ...) -> Spectrum: ...
def scan(
    t: _ArrayLike,
    y: _ArrayLike,
    periods: _ArrayLike | None = None,
    grid: _Grid | None = None,
    *,
    method: _Method = "derivative",
    dy: _ArrayLike | None = None,
    threads: int | None = None,
    durations: Sequence[float] | None = None,
    oversample: int | None = None,
    objective: _Objective | None = None,
    bins: int | tuple[int, int] | None = None,
    covers: int | None = None,
    terms: int | None = None,
    bands: Iterable[Any] | None = None,
    terms_base: int | None = None,
    terms_band: int | None = None,
) -> Spectrum: ...
def fold(
    t: _ArrayLike,
    y: _ArrayLike,
    period: _Box | None = None,
    *,
    terms: int | None = None,
    dy: _ArrayLike | None = None,
    periods: _ArrayLike | None = None,
    grid: _Grid | None = None,
    threads: int | None = None,
) -> Folded: ...
def window(
    t: _ArrayLike,
    dy: _ArrayLike | None = None,
    periods: _ArrayLike | None = None,
    grid: _Grid | None = None,
    *,
    threads: int | None = None,
) -> Spectrum: ...
def summary(path: _Path, **options: Any) -> dict[str, Any] | list[dict[str, Any]]: ...
def survey(paths: Iterable[_Path], jobs: int | None = None, **options: Any) -> Any: ...
def survey_table(path: _Path, group_by: int | str, jobs: int | None = None, **options: Any) -> Any: ...
