/*
 * Words the refusals and notes about box search and phase-folding settings. Fixed messages are
 * constants; those that quote a value or number are built on each call.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The batch tool's messages about the box search's and the phase-folding statistics' options
// and series.
namespace zeltrovan::batch::texts {

inline std::string UnknownObjective(std::string_view value) {
    return "unknown objective '" + std::string(value) + "': likelihood or snr";
}
inline std::string DurationsNotPositive(std::string_view value) {
    return "--durations '" + std::string(value) + "' is not a list of positive durations D1,D2,...";
}
// Equality counts as too long: a duration of 2 against a shortest period of 2 gets this text, from
// the options check or the search itself.
inline constexpr std::string_view DurationNotShorterThanPeriod =
    "every duration must be shorter than the shortest trial period";
inline constexpr std::string_view AutoScanNeedsDurations =
    "--method bls without --scan FROM:TO:COUNT or --scan-periods needs --durations: the automatic "
    "grid's shortest period is twice the longest duration";
inline std::string BinsOutOfRange(std::string_view value, std::uint64_t least, std::uint64_t most) {
    return "--bins needs B or P,M, whole numbers from " + std::to_string(least) + " to " +
           std::to_string(most) + ", not '" + std::string(value) + "'";
}
inline constexpr std::string_view BinsPairForPdm =
    "--bins for --method pdm is one number of phase bins; P,M is for --method ce";
// The box search notes this when the span is under twice the longest period: with period 10, a
// span of 15 gets it and 20 does not.
inline std::string FewerThanThreeTransits(double longestPeriod) {
    return "the series spans less than two periods of " + std::to_string(longestPeriod) +
           ": a box of the longest trial period is seen fewer than 3 times";
}

} // namespace zeltrovan::batch::texts
