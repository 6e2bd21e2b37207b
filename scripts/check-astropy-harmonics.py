#!/usr/bin/python3
"""Compares the many-harmonic generalized Lomb-Scargle power of lomb-scargle-power (the test
helper built with the suite) with astropy's LombScargle(t, y, dy, nterms=K).power(f,
method='chi2'), its direct least-squares fit, for K = 2, 3 and 6 on even, jittered, night-run
and Julian-date samplings, with and without errors. Passes when every power lies within 1e-9 of
the largest, at the frequencies where astropy's own rounding stays below that (see
well_conditioned) and it does not refuse the fit as singular. The frequencies left out are
checked against an extended-precision fit by the suite's HarmonicSums tests. The grid runs from the span's frequency up: at longer periods the harmonics'
columns are close to dependent and astropy's double-precision normal equations lose the digits
the comparison needs. Exits 77 (skipped) where astropy is not installed.

Usage: scripts/check-astropy-harmonics.py HELPER
"""
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from astropy.timeseries import LombScargle
except ImportError:
    print("astropy is not installed: skipped")
    sys.exit(77)

TOLERANCE = 1e-9
CONDITION = 1e3


def power_or_nan(model, frequency):
    """astropy's power at one frequency; NaN where its normal equations are singular (even
    sampling with a harmonic at a multiple of its Nyquist frequency), which it refuses."""
    try:
        return model.power(np.array([frequency]), method="chi2")[0]
    except np.linalg.LinAlgError:
        return np.nan


def well_conditioned(t, dy, terms, frequencies):
    """Whether the weighted columns of the fit have a condition number below CONDITION: astropy
    solves the normal equations in double precision, which square it, so beyond that its own
    rounding passes 1e-9 of the power (night runs near 1 c/d, where a harmonic falls on the
    sampling's alias of 0)."""
    root_w = np.ones_like(t) if dy is None else 1 / dy
    tau = t - (t.min() + t.max()) / 2
    keep = np.empty(frequencies.size, dtype=bool)
    for k, f in enumerate(frequencies):
        angles = 2 * np.pi * f * np.outer(tau, np.arange(1, terms + 1))
        design = np.column_stack([np.ones_like(t), np.cos(angles), np.sin(angles)]) * root_w[:, None]
        keep[k] = np.linalg.cond(design) < CONDITION
    return keep


def samplings(rng):
    even = np.arange(300) * 0.1
    yield "even", even
    yield "jittered", even + rng.uniform(-0.03, 0.03, even.size)
    nights = np.concatenate([night + np.arange(32) / 96 for night in range(15)])
    nights = nights + rng.uniform(0, 0.002, nights.size)
    yield "night runs", nights
    yield "night runs, Julian dates", 2459000.5 + nights


def main() -> int:
    helper = sys.argv[1]
    rng = np.random.default_rng(28)
    worst_case = 0.0
    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "series.txt")
        for name, t in samplings(rng):
            span = t.max() - t.min()
            for with_errors in (False, True):
                phase = 2 * np.pi * t / 0.73
                y = (100 + 0.8 * np.sin(phase + 1.1) + 0.4 * np.sin(2 * phase + 0.3)
                     + 0.25 * np.sin(3 * phase + 2.0) + rng.normal(0, 0.3, t.size))
                dy = rng.uniform(0.2, 1.0, t.size) if with_errors else None
                columns = [t, y] if dy is None else [t, y, dy]
                np.savetxt(data, np.column_stack(columns), fmt="%.17g")
                for terms in (2, 3, 6):
                    step = 0.2 / span
                    grid = f"even:{1 / span!r}:{step!r}:{int(2.5 / (0.73 * step))}"
                    lines = subprocess.run([helper, data, grid, "1", "1", str(terms)], check=True,
                                           capture_output=True, text=True).stdout.split("\n")
                    ours = np.array([[float(v) for v in line.split()] for line in lines if line])
                    # Relative times for astropy: its double-precision phases would otherwise
                    # lose 1e-8 on the Julian-date axis, and the power does not change with the
                    # origin.
                    model = LombScargle(t - t[0], y, dy, nterms=terms)
                    theirs = np.array([power_or_nan(model, f) for f in ours[:, 0]])
                    keep = np.isfinite(theirs) & well_conditioned(t, dy, terms, ours[:, 0])
                    difference = np.max(np.abs(ours[keep, 1] - theirs[keep])) / np.max(theirs[keep])
                    worst_case = max(worst_case, difference)
                    label = f"{name}{', errors' if with_errors else ''}, {terms} terms"
                    print(f"{label:42s} {keep.sum():5d} of {keep.size:5d} frequencies  max |dP| / max P = {difference:.2e}")
    print(f"worst {worst_case:.2e} (tolerance {TOLERANCE:g})")
    return 0 if worst_case <= TOLERANCE else 1


if __name__ == "__main__":
    sys.exit(main())
