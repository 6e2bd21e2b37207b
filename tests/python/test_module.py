"""The module's own manners: views without copies, its errors and messages, the GIL released
during long calls, and Ctrl-C between files."""
import gc
import gzip
import os
import signal
import threading
import time

import numpy as np
import pytest

import zeltrovan
from conftest import EXAMPLE, FIXTURES, sine_file


def test_arrays_view_the_results_memory_read_only():
    reading = zeltrovan.read(EXAMPLE)
    spectrum = zeltrovan.spectrum(reading.t, reading.y)
    for owner, view in [(reading, reading.t), (reading, reading.y), (spectrum, spectrum.period),
                        (spectrum, spectrum.amplitude)]:
        assert view.base is owner and view.dtype == np.float64
        with pytest.raises(ValueError):
            view[0] = 1.0
        with pytest.raises(ValueError):
            view.setflags(write=True)
    # Each access gives a new view of the same memory, never a copy; a view outlives the name of
    # its result.
    first, second = reading.t, reading.t
    assert first is not second and np.shares_memory(first, second)
    kept = zeltrovan.read(EXAMPLE).y
    gc.collect()
    assert kept.tobytes() == reading.y.tobytes()


@pytest.mark.parametrize("call,status,text", [
    (lambda: zeltrovan.read(FIXTURES / "no such file.txt"), 3, "No such file"),
    (lambda: zeltrovan.read(EXAMPLE, time_from="x"), 1, None),
    (lambda: zeltrovan.read(EXAMPLE, delimiter=","), 2, "--delimiter"),
    (lambda: zeltrovan.derivative([1.0], [2.0]), 1, None),
    (lambda: zeltrovan.derivative([0.0, 1.0, 1.0], [0.0, 1.0, 5.0]), 1, None),
    (lambda: zeltrovan.spectrum([0.0, 1, 2, 3, 4], [0.0, 1, 0, 1, 0], period="one"), 2, "not a number"),
    (lambda: zeltrovan.spectrum([0.0, 1, 2, 3, 4], [0.0, 1, 0, 1, 0], period=1e300), 2, "central period"),
    (lambda: zeltrovan.scan([0.0, 1, 2, 3, 4], [0.0, 1, 0, 1, 0], grid=(2, 1, 10)), 2, "--scan"),
    (lambda: zeltrovan.scan([0.0, 1, 2, 3, 4], [0.0, 1, 0, 1, 0], grid="auto:5"), 2, "auto"),
    (lambda: zeltrovan.scan([0.0, 1, 2, 3, 4], [0.0, 1, 0, 1, 0], grid=(1, 2, 10), method="fourier"), 2, "fourier"),
    (lambda: zeltrovan.summary(EXAMPLE, components=101), 2, "--components"),
    (lambda: zeltrovan.survey([], bootstrap=0), 2, "--bootstrap"),
    (lambda: zeltrovan.summary(EXAMPLE, method="lomb-scargle", terms=2, detrend=1), 2, "--terms above 1"),
    (lambda: zeltrovan.survey([], method="lomb-scargle", terms=3, epoch="mean"), 2, "--terms above 1"),
])
def test_what_the_batch_tool_reports_raises_error(call, status, text):
    with pytest.raises(zeltrovan.Error) as raised:
        call()
    assert raised.value.status == status and str(raised.value) and raised.value.code
    if text is not None:
        assert text in str(raised.value)


T, Y = [0.0, 1, 2, 3, 4], [0.0, 1, 0, 1, 0]
# Every call through which a mistake can be made, given the mistake's arguments.
ROWS = {"summary": lambda **a: zeltrovan.summary(EXAMPLE, **a),
        "survey": lambda **a: zeltrovan.survey([EXAMPLE], **a)}
THREADS = {"scan": lambda **a: zeltrovan.scan(T, Y, **a), "window": lambda **a: zeltrovan.window(T, **a)}
SCANS = THREADS | ROWS
METHODS = {"scan": THREADS["scan"]} | ROWS
READINGS = {"read": lambda **a: zeltrovan.read(EXAMPLE, **a)} | ROWS
CENTRAL = {"spectrum": lambda **a: zeltrovan.spectrum(T, Y, **a)} | ROWS
PAIRS = {name: getattr(zeltrovan, name) for name in ("derivative", "sigma", "offset", "spectrum")} | {
    "scan": lambda t, y: zeltrovan.scan(t, y, grid=(1, 2, 10))}
TIMES = {**PAIRS, "window": lambda t, y: zeltrovan.window(t)}
ERRORS = {"scan": lambda dy: zeltrovan.scan(T, Y, method="lomb-scargle", dy=dy),
          "window": lambda dy: zeltrovan.window(T, dy=dy)}


@pytest.mark.parametrize("calls,arguments,text", [
    (SCANS, {"grid": (2, 1, 10)}, "smaller than the last"),
    (SCANS, {"grid": (1, 2)}, "grid must be (from, to, count)"),
    (SCANS, {"grid": (1, 2, 2.5)}, "number of periods of --scan"),
    (SCANS, {"grid": "auto:5"}, "auto"),
    (SCANS, {"periods": [1.0, -1.0]}, "periods must lie from 1e-150"),
    (SCANS, {"periods": [[1.0, 2.0]]}, "one-dimensional"),
    (SCANS, {"periods": [1.0], "grid": (1, 2, 3)}, "not both"),
    (METHODS, {"method": "fourier"}, "unknown method 'fourier'"),
    (ROWS, {"components": 101}, "--components"),
    (ROWS, {"bootstrap": 0}, "--bootstrap"),
    (ROWS, {"seed": -1}, "--seed"),
    ({"survey": ROWS["survey"]}, {"jobs": 0}, "--jobs"),
    ({"survey": ROWS["survey"]}, {"jobs": -1}, "--jobs"),
    ({"survey": ROWS["survey"]}, {"jobs": 100_000}, "--jobs"),
    (THREADS, {"threads": 0, "grid": (1, 2, 10)}, "threads"),
    (THREADS, {"threads": -1, "grid": (1, 2, 10)}, "threads"),
    (CENTRAL, {"period": 1e300}, "central period"),
    (CENTRAL, {"period": 0}, "central period"),
    (READINGS, {"fields": (0, 1)}, "--fields"),
    (READINGS, {"delimiter": ","}, "--delimiter needs --fields"),
    (READINGS, {"decimal_separator": "ab"}, "decimal separator"),
    (TIMES, {"t": [0.0, 2.0, 1.0], "y": [0.0, 1.0, 2.0]}, "t must not decrease"),
    (TIMES, {"t": [0.0, np.nan, 2.0], "y": [0.0, 1.0, 2.0]}, "finite"),
    (TIMES, {"t": [[0.0, 1.0]], "y": [[0.0, 1.0]]}, "one-dimensional"),
    (PAIRS, {"t": [0.0, 1.0, 2.0], "y": [0.0, 1.0]}, "the same length"),
    (PAIRS, {"t": [0.0, 1.0, 2.0], "y": [0.0, np.inf, 2.0]}, "finite"),
    (ERRORS, {"dy": [1.0]}, "dy must have the length of y"),
    (ERRORS, {"dy": [1.0, 1.0, 0.0, 1.0, 1.0]}, "dy must be positive and finite"),
    (ERRORS, {"dy": [1.0, 1.0, np.inf, 1.0, 1.0]}, "dy must be positive and finite"),
    (ERRORS, {"dy": [1.0, np.nan, 1.0, 1.0, 1.0]}, "dy must be positive and finite"),
])
def test_a_bad_argument_value_raises_one_error_from_every_call(calls, arguments, text):
    # A ValueError, as numpy's and astropy's bad argument values are; status 2 as the batch
    # tool's for an option it rejects, whether its parser or the module found the mistake.
    described = set()
    for name, call in calls.items():
        with pytest.raises(zeltrovan.Error) as raised:
            call(**arguments)
        assert type(raised.value) is zeltrovan.Error and isinstance(raised.value, ValueError), name
        assert raised.value.status == 2 and text in str(raised.value), (name, raised.value)
        described.add(str(raised.value))
    # The same mistake, the same description, whichever call made it.
    assert len(described) == 1, described


def test_a_spectrum_finds_no_components_whatever_its_options_ask():
    # The bootstrap's shuffles of this ramp overflow its derivative: a summary row, which shows
    # the bootstrap, fails on them, while the module's chain call that scan() makes, given the
    # same options, never shuffles and returns the spectrum of the plain scan.
    ramp = FIXTURES / "ramp_across_the_double_range.txt"
    reading = zeltrovan.read(ramp, fields=(1, 2))
    row = zeltrovan.summary(ramp, fields=(1, 2), grid=(2, 10, 5), bootstrap=50)
    assert row["status"] == 3 and row["note"] == "Floating point overflow."
    asked = zeltrovan._zeltrovan.chain(["--stage", "spectrum", "--scan", "2:10:5", "--method", "derivative",
                                        "--bootstrap", "50", "--components", "3"], reading.t, reading.y, None,
                                       None, 0)
    plain = zeltrovan.scan(reading.t, reading.y, grid=(2, 10, 5))
    assert asked.amplitude.tobytes() == plain.amplitude.tobytes() and asked.power is None


def test_messages_are_kept_never_printed(capfd):
    reading = zeltrovan.read(EXAMPLE)
    filtered = zeltrovan.sigma(reading.t, reading.y)
    assert filtered.messages == ["points removed: 12"] and filtered.removed == 12
    assert filtered.messages[0].code == "points-removed"
    assert filtered.messages[0].original == "Убрано точек: 12"
    # The hint about the other decimal separator, as the batch tool's own line.
    comma = zeltrovan.read(FIXTURES / "decimal_comma.txt")
    assert comma.end == "M5" and len(comma) == 0 and "--decimal-separator ','" in comma.messages[-1]
    assert capfd.readouterr() == ("", "")


def test_a_scan_lets_other_threads_run():
    # Two scans side by side were once timed against one, which a fast scan turns into a
    # measurement of thread starts. Instead the main thread notes the time as it counts while a
    # scan runs on another: holding the GIL, the module would let it note nothing in the middle
    # half of the scan.
    t = 1 + 0.001 * np.arange(200_000)
    y = np.sin(2 * np.pi * t) + 0.1 * np.cos(7 * t)
    span = []

    def scan():
        span.append(time.perf_counter())
        zeltrovan.scan(t, y, grid=(0.5, 50, 400_000), threads=1)
        span.append(time.perf_counter())

    worker = threading.Thread(target=scan)
    noted = []
    worker.start()
    while worker.is_alive():
        noted.append(time.perf_counter())
    worker.join()
    first, last = span
    middle = [moment for moment in noted if first + (last - first) / 4 < moment < last - (last - first) / 4]
    assert middle, (last - first, len(noted))


def test_ctrl_c_stops_a_survey_between_files(tmp_path, interruptible):
    data = sine_file(tmp_path / "sine.txt", 20_000)
    options = {"grid": (0.5, 50, 20_000), "jobs": 1}
    start = time.perf_counter()
    one_file = zeltrovan.summary(data, grid=options["grid"])
    per_file = time.perf_counter() - start
    # Long enough that the interrupt comes while the files run, whatever the machine.
    files = [data] * max(10, int(3 / per_file))
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    start = time.perf_counter()
    with pytest.raises(KeyboardInterrupt):
        zeltrovan.survey(files, **options)
    stopped_after = time.perf_counter() - start
    timer.join()
    assert stopped_after < 0.3 + 2 * per_file + 1, (stopped_after, per_file, len(files))
    # The module works on after an interrupt.
    assert zeltrovan.summary(data, grid=options["grid"]) == one_file


def test_ctrl_c_stops_a_reading_between_blocks(tmp_path, interruptible):
    path = tmp_path / "long.txt"
    path.write_bytes(b"        1        5\r\n" * 8_000_000)

    def file_open():
        found = False
        for fd in os.listdir("/proc/self/fd"):
            try:
                found = found or os.readlink(f"/proc/self/fd/{fd}") == str(path)
            except OSError:
                pass
        return found

    # The interrupt is sent once the reading has the file open; its handler notes whether the
    # file is still open, as it is when the reading itself runs the handler between blocks.
    handled_while_open = []

    def handler(number, frame):
        handled_while_open.append(file_open())
        raise KeyboardInterrupt

    def interrupt_once_open():
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if file_open():
                os.kill(os.getpid(), signal.SIGINT)
                return

    previous = signal.signal(signal.SIGINT, handler)
    try:
        watcher = threading.Thread(target=interrupt_once_open)
        watcher.start()
        with pytest.raises(KeyboardInterrupt):
            zeltrovan.read(path)
        watcher.join()
    finally:
        signal.signal(signal.SIGINT, previous)
    assert handled_while_open == [True]
    assert len(zeltrovan.read(path)) == 8_000_000


def test_empty_input_of_any_kind_is_a_stopped_row_not_a_crash(tmp_path):
    empty = tmp_path / "empty.txt"
    empty.write_bytes(b"")
    empty_gzip = tmp_path / "empty.txt.gz"
    empty_gzip.write_bytes(gzip.compress(b""))
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    writer = threading.Thread(target=lambda: open(fifo, "wb").close())
    writer.start()
    rows = zeltrovan.survey([empty, empty_gzip, fifo, EXAMPLE], jobs=2)
    writer.join()
    assert list(zip(rows["status"], rows["note"], rows["reason"]))[:3] == [
        (1, "Файл не обработан!", "the file was not processed: it holds fewer than two points")] * 3
    assert rows["status"][3] == 0


def processor_seconds_while_idle(wait=0.3):
    """The processor time all the process's threads take while the caller sleeps: the kept
    threads wait for work without taking any."""
    start = time.process_time()
    time.sleep(wait)
    return time.process_time() - start


@pytest.mark.parametrize("name,call", [
    # Each alone would run for many seconds.
    ("scan", lambda t, y, path: zeltrovan.scan(t, y, periods=np.linspace(0.5, 50, 400_000))),
    ("bootstrap", lambda t, y, path: zeltrovan.summary((t[:3000], y[:3000]), method="lomb-scargle",
                                                       bootstrap=1_000_000)),
    ("a file's bootstrap", lambda t, y, path: zeltrovan.summary(path, method="lomb-scargle",
                                                                bootstrap=1_000_000)),
])
def test_ctrl_c_stops_a_long_call_within_a_second_and_ends_its_threads(name, call, tmp_path, interruptible):
    t = 1 + 0.001 * np.arange(100_000)
    y = np.sin(2 * np.pi * t) + 0.1 * np.cos(7 * t) + np.random.default_rng(1).normal(0, 1, t.size)
    path = sine_file(tmp_path / "sine.txt", 3000)
    sent = []
    timer = threading.Timer(0.3, lambda: (sent.append(time.perf_counter()), os.kill(os.getpid(), signal.SIGINT)))
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        call(t, y, path)
    stopped = time.perf_counter()
    timer.join()
    assert sent and stopped - sent[0] < 1, (name, stopped - sent[0])
    assert processor_seconds_while_idle() < 0.05, name


def test_short_even_grids_of_many_points_are_the_direct_sums():
    # Below 15 frequencies the transform's kernel, not the grid, sets its fine grid, another at
    # each of its accuracies.
    rng = np.random.default_rng(11)
    t = np.cumsum(rng.exponential(0.1, 100_000))
    y = np.sin(2 * np.pi * t / 1.3) + rng.normal(0, 0.3, t.size)
    for count in range(1, 21):
        even = zeltrovan.scan(t, y, grid=(1, 2, count), method="lomb-scargle")
        direct = zeltrovan.scan(t, y, periods=even.period, method="lomb-scargle")
        assert even.period.size == count
        np.testing.assert_allclose(even.power, direct.power, rtol=0, atol=1e-9 * direct.power.max(),
                                   err_msg=f"{count} frequencies")
