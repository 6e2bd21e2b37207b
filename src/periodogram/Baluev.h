#pragma once

#include <cstddef>

namespace zeltrovan {

// The false-alarm probability of the highest peak of a standard-normalised generalized
// Lomb–Scargle periodogram, by Baluev, MNRAS 385 (2008) 1279, eq. 6 with Table 1 (as astropy's
// fap_baluev computes it): N points, the peak's power Z, the grid's highest frequency fMax and
// the weighted variance of the times D_t. 1 where fewer than five points leave no freedom.
double BaluevFalseAlarmProbability(double Z, std::size_t N, double fMax, long double D_t);

} // namespace zeltrovan
