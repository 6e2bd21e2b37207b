"""What the module's tests share: the batch tool they compare with and the suite's data files.

ZELTROVAN_BATCH names zeltrovan-batch and ZELTROVAN_FIXTURES the batch tests' fixture folder;
CTest sets both, and PYTHONPATH to the build tree's package.
"""
import os
import pathlib
import signal
import subprocess

import numpy as np
import pytest

FIXTURES = pathlib.Path(os.environ.get("ZELTROVAN_FIXTURES", pathlib.Path(__file__).parents[1] / "batch/fixtures"))
EXAMPLE = pathlib.Path(__file__).parents[2] / "examples/sine-period-1.txt"


class Batch:
    """zeltrovan-batch run in the C locale; a run gives (status, stdout, stderr)."""

    def __init__(self, program):
        self.program = program

    def __call__(self, *args):
        done = subprocess.run([self.program, *map(str, args)], capture_output=True,
                              env=dict(os.environ, LC_ALL="C"))
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def points(self, *args):
        """The status and the printed points as two float arrays (17 digits: the exact doubles)."""
        status, out, err = self(*args)
        pairs = [line.split("\t") for line in out.splitlines()]
        x = np.array([float(p[0]) for p in pairs])
        y = np.array([float(p[1]) for p in pairs])
        return status, x, y, err


@pytest.fixture(scope="session")
def batch():
    program = os.environ.get("ZELTROVAN_BATCH")
    if not program:
        pytest.skip("ZELTROVAN_BATCH does not name zeltrovan-batch")
    return Batch(program)


def sine_file(path, lines, period=1.0, seed=1):
    """A data file in the default columns: a sine of the period with noise, times by 0.001."""
    rng = np.random.default_rng(seed)
    t = 1 + 0.001 * np.arange(lines)
    y = 10 * np.sin(2 * np.pi * t / period) + rng.uniform(-0.5, 0.5, lines)
    with open(path, "w", newline="") as out:
        out.writelines(f"{a:9.3f} {b:8.4f}\r\n" for a, b in zip(t, y))
    return path


@pytest.fixture
def interruptible():
    """Python's own Ctrl-C handler for the test's length: a shell that starts the suite in the
    background has the interpreter inherit an ignored SIGINT, and no KeyboardInterrupt comes."""
    before = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, before)
