#pragma once

#include "Simulated.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace zeltrovan::testing {

// A box-shaped dip: transits or eclipses.
struct TBox {
    double Period, Epoch, Duration, Depth;
};

// A light curve at a cadence of `minutes` over span days: 1 less the boxes, with normal noise.
struct TLightCurve {
    std::vector<double> T, Y;
};

inline TLightCurve LightCurve(std::uint64_t seed, double span, double minutes, std::vector<TBox> boxes,
                              double noise, double start = 0) {
    testing::TDraws draws(seed);
    TLightCurve curve;
    for (double t = 0; t < span; t += minutes / 1440) {
        double y = 1 + noise * draws.Normal();
        for (const TBox& b : boxes) {
            if (std::abs(std::fmod(t - b.Epoch + 100 * b.Period + b.Period / 2, b.Period) - b.Period / 2) <
                b.Duration / 2) {
                y -= b.Depth;
            }
        }
        curve.T.push_back(start + t);
        curve.Y.push_back(y);
    }
    return curve;
}

} // namespace zeltrovan::testing
