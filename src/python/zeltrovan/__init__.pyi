from collections.abc import Callable, Iterable, Sequence
from os import PathLike
from typing import Any, Literal, NotRequired, TypedDict, overload

import numpy as np
import numpy.typing as npt
# Where pandas has no types of its own (Debian's has none), a DataFrame is Any.
import pandas  # type: ignore[import]

__version__: str
columns: tuple[str, ...]
periodogram_columns: tuple[str, ...]
box_columns: tuple[str, ...]

_ArrayLike = npt.ArrayLike
_Box = str | int | float
_Path = str | bytes | PathLike[str] | PathLike[bytes]
# A series as summary() and survey() take it beside a path: (t, y) or (t, y, dy).
_Arrays = tuple[_ArrayLike, _ArrayLike] | tuple[_ArrayLike, _ArrayLike, _ArrayLike | None]
_Source = _Path | _Arrays | npt.NDArray[np.float64]
_Progress = bool | Callable[[int, int], object] | None
_Grid = tuple[float, float, int] | str
_Method = Literal["derivative", "lomb-scargle", "bls", "pdm", "ce", "multiband"]
_Objective = Literal["likelihood", "snr"]
# The value of an option of summary() and survey(), which are read()'s and scan()'s by name
# with the batch tool's --bootstrap, --seed, --components, --block, --detrend, --segments,
# --snr-width, --epoch and --group-by.
_Option = str | int | float | Sequence[int | float | str] | npt.NDArray[np.float64] | None

class SummaryRow(TypedDict):
    """A row of summary() and survey(), as zeltrovan-batch --summary writes it; None where its
    field is empty. The keys after note are present only in runs that compute them."""

    file: str
    points: int
    reading: Literal["none", "M4", "M5", "header", "cancelled"]
    removed: int | None
    deriv_mean: float | None
    best_period: float | None
    best_amplitude: float | None
    status: int
    note: str | None
    reason: str | None
    # Reading by fields, and a table of many series.
    skipped: NotRequired[int | None]
    series: NotRequired[str | None]
    # The periodogram: method, bootstrap or components given.
    component: NotRequired[int | None]
    power: NotRequired[float | None]
    fap: NotRequired[float | None]
    fap_bootstrap: NotRequired[float | None]
    snr: NotRequired[float | None]
    snr_median: NotRequired[float | None]
    significant: NotRequired[Literal["yes", "no"] | None]
    flags: NotRequired[str | None]
    fit_period: NotRequired[float | None]
    fit_period_error: NotRequired[float | None]
    fit_amplitude: NotRequired[float | None]
    fit_amplitude_error: NotRequired[float | None]
    fit_phase: NotRequired[float | None]
    fit_phase_error: NotRequired[float | None]
    fit_epoch: NotRequired[float | None]
    fit_period_error_white: NotRequired[float | None]
    fit_amplitude_error_white: NotRequired[float | None]
    fit_phase_error_white: NotRequired[float | None]
    noise_runs: NotRequired[float | None]
    noise_beta: NotRequired[float | None]
    terms: NotRequired[int | None]
    peak_to_peak: NotRequired[float | None]
    relation: NotRequired[str | None]
    # The box search.
    period: NotRequired[float | None]
    duration: NotRequired[float | None]
    depth: NotRequired[float | None]
    depth_error: NotRequired[float | None]
    depth_snr: NotRequired[float | None]
    transit_time: NotRequired[float | None]
    log_likelihood: NotRequired[float | None]
    transit_count: NotRequired[int | None]
    odd_even_sigma: NotRequired[float | None]

# Every mistake any call finds, whoever checks it: status 2 for a bad argument value (an
# option, a grid, periods, a count, the arrays, a scan too large for the memory), 1 for a step
# that stopped on the data, 3 for a failure (a file that cannot be read). A ValueError, as a
# bad argument value is in numpy and astropy; a wrong type stays a TypeError.
class Error(ValueError):
    status: int
    # A stable name of what went wrong: "M4", "M5", "no-data", "bad-option", "cannot-open", ...
    code: str
    # The words zeltrovan-batch prints for it (the window's own, Russian, for its steps').
    original: str

# A message a step showed: its English text, with its code and the window's words.
class Message(str):
    code: str
    original: str
    def __new__(cls, text: str, code: str, original: str) -> Message: ...

# What every result of the chain has, as the extension's _ChainResult.
class _ChainResult:
    @property
    def messages(self) -> list[Message]: ...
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
    def message(self) -> Message | None: ...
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

class Periodogram:
    messages: list[Message]
    @property
    def frequency(self) -> Any: ...
    @property
    def period(self) -> Any: ...
    @property
    def power(self) -> npt.NDArray[np.float64] | None: ...
    @property
    def amplitude(self) -> Any: ...
    def best(self) -> dict[str, Any]: ...
    def false_alarm_probability(
        self,
        power: _ArrayLike | None = None,
        method: Literal["baluev", "bootstrap"] = "baluev",
        bootstrap: int = 1000,
        seed: int | None = None,
    ) -> Any: ...
    def false_alarm_level(self, probability: _ArrayLike) -> Any: ...
    def model_parameters(self, frequency: Any = None) -> dict[str, Any]: ...
    def model(self, t: Any, frequency: Any = None) -> Any: ...
    def refit(self) -> dict[str, float | None]: ...
    def prewhiten(self, components: int) -> Any: ...

def periodogram(
    t: Any,
    y: Any,
    dy: Any = None,
    *,
    method: Literal["lomb-scargle", "derivative"] = "lomb-scargle",
    frequency: Any = None,
    period: Any = None,
    grid: _Grid | None = None,
    terms: int = 1,
    threads: int | None = None,
    time_format: str = "jd",
    detrend: int | None = None,
    segments: float | None = None,
    epoch: float | str | None = None,
    snr_width: float | None = None,
    block: int | str | None = None,
) -> Periodogram: ...
def read_survey_json(path: _Path) -> Any: ...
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
    time_format: str = "jd",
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
    time_format: str = "jd",
) -> Spectrum: ...
# One row a file, or the list of the rows of its components or of its table's series.
@overload
def summary(source: _Source, *, components: None = None, group_by: None = None, **options: _Option) -> SummaryRow: ...
@overload
def summary(
    source: _Source, *, components: int, group_by: int | str | None = None, **options: _Option
) -> list[SummaryRow]: ...
@overload
def summary(
    source: _Source, *, components: int | None = None, group_by: int | str, **options: _Option
) -> list[SummaryRow]: ...

# A pandas DataFrame of the rows (SummaryRow's columns); the list of them where pandas is missing.
def survey(
    paths: Iterable[_Source],
    jobs: int | None = None,
    output: _Path | None = None,
    *,
    progress: _Progress = None,
    **options: _Option,
) -> pandas.DataFrame: ...
def survey_table(path: _Path, group_by: int | str, jobs: int | None = None, **options: _Option) -> pandas.DataFrame: ...
def read_catalogue(path: _Path) -> pandas.DataFrame: ...
