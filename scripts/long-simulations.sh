#!/bin/sh
# The simulations whose suite counts are cut to keep the suite quick, at the full counts the
# published figures come from: scripts/long-simulations.sh BUILD_DIR (a build with tests).
set -eu
build=${1:?usage: long-simulations.sh BUILD_DIR}
ZELTROVAN_LONG_SIMULATIONS=1 "$build/tests/periodogram/test_periodogram" \
    --gtest_filter='Bootstrap.KeepsEachValueWithItsError:RedNoise.CorrectedErrorsCoverTheTruth:Multiband.SharedPeriodFoundWhereNoBandAloneFindsIt'
