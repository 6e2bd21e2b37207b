/*
 * Holds the fixed messages as string_view constants, which callers copy into a std::string, and
 * builds those that quote a count or a band's name on each call.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The batch tool's messages about the multiband periodogram's options and bands.
namespace zeltrovan::batch::texts {

// Adjacent literals join with nothing between them, so a piece carries its own space at the break.
inline constexpr std::string_view MultibandNeedsFields =
    "--method multiband needs --fields T,F[,E],B with the band field B, or --fields T,F[,E] and a "
    "header line naming a band column";
inline constexpr std::string_view BandFieldNeedsMultiband =
    "a band field in --fields needs --method multiband";
inline constexpr std::string_view BandTermsNeedMultiband =
    "--terms-base and --terms-band need --method multiband";
inline constexpr std::string_view NoMultibandTerms = "--terms-base and --terms-band cannot both be 0";
inline constexpr std::string_view MultibandFindsOne =
    "--method multiband finds the one best period: --components, --bootstrap and the refit's options "
    "are for lomb-scargle";
inline constexpr std::string_view NoBandsRead = "the reading gave no bands: --method multiband reads them "
                                                "from a band field of delimited lines only";
// The limit is passed in, so the text follows the caller's constant.
inline std::string TooManyBands(std::size_t count, std::size_t most) {
    return "the file holds " + std::to_string(count) + " bands, more than the " + std::to_string(most) +
           " a multiband periodogram takes";
}
inline std::string NoBandKept(std::size_t needed) {
    return "no band has the " + std::to_string(needed) + " points its terms need";
}
// points is the band's count in the file and needed the count its terms ask for; both are
// std::size_t, so swapped arguments would still compile.
inline std::string BandLeftOut(std::string_view name, std::size_t points, std::size_t needed) {
    return "band \"" + std::string(name) + "\" has " + std::to_string(points) + " points, fewer than the " +
           std::to_string(needed) + " its terms need: left out of the fit";
}

} // namespace zeltrovan::batch::texts
