#!/usr/bin/env python3
"""Writes examples/sine-period-1.txt: a sampled sine of period 1.00 with noise and a few outliers.

The function is 2 + 0.01 t + sin(2 pi t) plus Gaussian noise (sigma 0.05), sampled every 0.05 from
t = 0 for 2000 readings (100 periods), with spikes at six readings. The default column layout of
the window reads it: time in positions 1-9, function in 11-18, '.' as decimal point, CR LF line
ends. With the default central period 1.00 the chain (derivative, 3-SIGMA, offset removal,
spectrum) shows its highest bar, amplitude about 1, at 1.00. The noise is seeded, so the file is
the same on every run.

Usage: /usr/bin/python3 scripts/make-example.py [OUTPUT]
"""
import math
import pathlib
import random
import sys

PERIOD = 1.0
STEP = 0.05
COUNT = 2000
SPIKES = {157: 4.0, 512: -3.5, 880: 5.0, 1203: -4.5, 1549: 3.0, 1877: 4.5}


def main() -> None:
    root = pathlib.Path(__file__).resolve().parent.parent
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "examples" / "sine-period-1.txt"
    noise = random.Random(20261222)
    lines = []
    for i in range(COUNT):
        t = i * STEP
        f = 2.0 + 0.01 * t + math.sin(2.0 * math.pi * t / PERIOD) + noise.gauss(0.0, 0.05)
        f += SPIKES.get(i, 0.0)
        line = f"{t:9.3f} {f:8.4f}"
        assert len(line) == 18, line
        lines.append(line + "\r\n")
    output.write_bytes("".join(lines).encode("ascii"))


if __name__ == "__main__":
    main()
