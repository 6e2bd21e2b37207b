"""The periodogram of arrays with everything a file's summary row gives: significance, the
refit with its errors and prewhitening, from the same core calls as zeltrovan-batch's rows."""

from __future__ import annotations

import numpy as np

from . import _inputs, _zeltrovan

# The fit columns of a row that refit() gives.
_FIT_COLUMNS = ("fit_period", "fit_period_error", "fit_amplitude", "fit_amplitude_error", "fit_phase",
                "fit_phase_error", "fit_epoch", "fit_period_error_white", "fit_amplitude_error_white",
                "fit_phase_error_white", "noise_runs", "noise_beta")


class Periodogram:
    """The Lomb-Scargle periodogram (or another method's spectrum) of (t, y) with errors dy.

    frequency (ascending), period, power and amplitude are arrays, Quantities in the units of
    the arguments when they had units (frequency in 1 / t's, amplitude in y's). best(), the
    false-alarm probabilities, refit() and prewhiten() are the numbers of zeltrovan-batch's
    summary row of a file holding the same points, bit for bit; each is computed once, when
    first asked for.
    """

    def __init__(self, t, y, dy, units, args, listed, threads, row_options):
        self._t, self._y, self._dy = t, y, dy
        self._time_unit, self._value_unit = units
        self._args, self._listed, self._row_options = args, listed, row_options
        self._rows = {}
        spectrum = _zeltrovan.chain(["--stage", "spectrum"] + args, t, y, dy, listed, threads)
        period = spectrum.period[::-1]
        self._period = period
        self._frequency = 1 / period
        self._amplitude = spectrum.amplitude[::-1]
        power = spectrum.power
        self._power = None if power is None else power[::-1]
        self.messages = spectrum.messages

    def __repr__(self):
        return f"<zeltrovan.Periodogram of {len(self._t)} points at {len(self._frequency)} frequencies>"

    # Results carry the units their arguments had.
    def _in(self, values, unit):
        return values if unit is None else values * unit

    def _time(self, values):
        return self._in(values, self._time_unit)

    def _rate(self, values):
        return self._in(values, None if self._time_unit is None else 1 / self._time_unit)

    def _value(self, values):
        return self._in(values, self._value_unit)

    @property
    def frequency(self):
        """The trial frequencies, ascending (cycles per unit of t)."""
        return self._rate(self._frequency)

    @property
    def period(self):
        """The trial periods, 1 / frequency, descending (units of t)."""
        return self._time(self._period)

    @property
    def power(self):
        """The power at each frequency (0 to 1 for the Lomb-Scargle); None for a method that has none."""
        return self._power

    @property
    def amplitude(self):
        """The fitted sine's semi-amplitude at each frequency (units of y)."""
        return self._value(self._amplitude)

    def _summary(self, components=None, bootstrap=None, seed=None):
        """The rows and the refit of the summary with those options, computed once."""
        key = (components, bootstrap, seed)
        if key not in self._rows:
            args = self._args + ["--summary"] + self._row_options
            for name, value in (("--components", components), ("--bootstrap", bootstrap), ("--seed", seed)):
                if value is not None:
                    args += [name, str(value)]
            names, rows, fits = _zeltrovan.array_summary(args, self._t, self._y, self._dy, self._listed)
            self._rows[key] = (names, rows, fits)
        return self._rows[key]

    def _row(self):
        names, rows, fits = self._summary()
        return rows[0]

    def best(self):
        """The highest peak as the summary row gives it: a dict of frequency, period, power and
        amplitude (its best_period and best_amplitude; frequency 1 / period)."""
        row = self._row()
        period = row["best_period"]
        return {"frequency": None if period is None else self._rate(1 / period),
                "period": None if period is None else self._time(period), "power": row.get("power"),
                "amplitude": None if row["best_amplitude"] is None else self._value(row["best_amplitude"])}

    def false_alarm_probability(self, power=None, method="baluev", bootstrap=1000, seed=None):
        """The false-alarm probability of the highest peak: the row's fap (method "baluev",
        Baluev's 2008 approximation for the frequencies scanned) or fap_bootstrap (method
        "bootstrap": the share of bootstrap draws of (value, error) pairs with replacement onto
        the times, `bootstrap` of them, seed as summary()'s, whose highest peak is as high).
        With power (a number or an array) Baluev's probability of each such highest power."""
        if method not in ("baluev", "bootstrap"):
            raise _inputs.mistake(f"method must be 'baluev' or 'bootstrap', not {method!r}")
        if power is not None:
            if method != "baluev":
                raise _inputs.mistake("the probability of a given power is Baluev's: method='baluev'")
            powers, _ = _inputs.values("power", power)
            fap = _zeltrovan.baluev_fap(np.atleast_1d(powers), self._t, self._dy, float(self._frequency[-1]))
            return fap.reshape(np.shape(powers)) if np.ndim(powers) else float(fap[0])
        if method == "baluev":
            return self._row()["fap"]
        count = _inputs.whole("bootstrap", bootstrap)
        return self._summary(bootstrap=count, seed=_inputs.whole("seed", seed, 0))[1][0]["fap_bootstrap"]

    def false_alarm_level(self, probability):
        """The highest peak's power whose Baluev false-alarm probability is `probability` (a
        number or an array, each from 0 to 1), found by bisection of the row's fap."""
        wanted, _ = _inputs.values("probability", probability)
        if not np.all((wanted > 0) & (wanted < 1)):
            raise _inputs.mistake("probability must lie between 0 and 1")
        low = np.zeros_like(np.atleast_1d(wanted))
        high = np.ones_like(low)
        highest = float(self._frequency[-1])
        # The probability falls as the power rises: 60 halvings leave less than a double's step.
        for _ in range(60):
            middle = (low + high) / 2
            above = _zeltrovan.baluev_fap(middle, self._t, self._dy, highest) > np.atleast_1d(wanted)
            low = np.where(above, middle, low)
            high = np.where(above, high, middle)
        level = (low + high) / 2
        return level.reshape(np.shape(wanted)) if np.ndim(wanted) else float(level[0])

    def model_parameters(self, frequency=None):
        """The model's parameters: at the refit (frequency None) the row's fit_period,
        fit_amplitude, fit_phase and fit_epoch, with the refit's offset and each harmonic as
        (frequency, amplitude, phase); at a given frequency the weighted linear least-squares
        fit of the offset and `terms` harmonics there, phases at the same epoch. The model is
        offset + sum of amplitude * sin(2 pi frequency (t - epoch) + phase), without the trend
        or the segments' offsets that detrend and segments fit beside it."""
        names, rows, fits = self._summary()
        if fits is None:
            raise _inputs.mistake("the method fits no sines: model_parameters needs the Lomb-Scargle", 1, "no-fit")
        epoch = fits["epoch"]
        if frequency is None:
            row = rows[0]
            return {"offset": fits["offset"], "epoch": epoch, "harmonics": list(fits["components"][0]),
                    **{name: row[name] for name in ("fit_period", "fit_amplitude", "fit_phase")}}
        rate = float(_inputs.strip("frequency", frequency, self._rate_unit()))
        terms = len(fits["components"][0])
        weights = None if self._dy is None else 1 / self._dy**2
        columns = [np.ones_like(self._t)]
        for h in range(1, terms + 1):
            angle = 2 * np.pi * h * rate * (self._t - epoch)
            columns += [np.sin(angle), np.cos(angle)]
        design = np.stack(columns, axis=1)
        scale = np.ones_like(self._t) if weights is None else np.sqrt(weights)
        solved = np.linalg.lstsq(design * scale[:, None], self._y * scale, rcond=None)[0]
        harmonics = [(h * rate, float(np.hypot(solved[2 * h - 1], solved[2 * h])),
                      float(np.arctan2(solved[2 * h], solved[2 * h - 1]) % (2 * np.pi))) for h in range(1, terms + 1)]
        return {"offset": float(solved[0]), "epoch": epoch, "harmonics": harmonics, "fit_period": 1 / rate,
                "fit_amplitude": harmonics[0][1], "fit_phase": harmonics[0][2]}

    def _rate_unit(self):
        return None if self._time_unit is None else 1 / self._time_unit

    def model(self, t, frequency=None):
        """The model of model_parameters(frequency) at the times t (t's unit as the
        periodogram's; y's unit back when y had one)."""
        times = _inputs.values("t", t, self._time_unit)[0]
        parameters = self.model_parameters(frequency)
        shape = np.full_like(times, parameters["offset"])
        for rate, amplitude, phase in parameters["harmonics"]:
            shape += amplitude * np.sin(2 * np.pi * rate * (times - parameters["epoch"]) + phase)
        return self._value(shape)

    def refit(self):
        """The least-squares refit of the highest peak: the summary row's fit columns with their
        errors (red-noise scaled and white), as a dict."""
        row = self._row()
        return {name: row[name] for name in _FIT_COLUMNS if name in row}

    def prewhiten(self, components):
        """The components found by prewhitening, `components` at most (1 to 100): the summary
        rows, one a component, fewer where prewhitening stops at noise (the last row's note
        says why). A pandas DataFrame when pandas imports, a list of dicts otherwise."""
        from ._tables import table

        names, rows, _ = self._summary(components=_inputs.whole("components", components))
        return table(rows, names)
