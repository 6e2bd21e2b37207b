/*
 * Turns a set of flag bits into comma-separated text by walking a fixed table, so the words come
 * out in the table's order whatever order the flags were set in.
 */
#include "periodogram/ComponentFlags.h"

#include <string_view>
#include <utility>

namespace zeltrovan {

std::string TComponentFlags::Words() const {
    constexpr std::pair<TComponentFlag, std::string_view> Names[] = {
        {TComponentFlag::RedNoise, "red-noise"},
        {TComponentFlag::EvenCadence, "even-cadence"},
        {TComponentFlag::BeyondSpan, "beyond-span"},
        {TComponentFlag::FewPoints, "few-points"},
        {TComponentFlag::NotConverged, "not-converged"},
        {TComponentFlag::UnevenDerivative, "uneven-derivative"},
        {TComponentFlag::EdgeOfGrid, "edge-of-grid"},
    };
    std::string words;
    for (const auto& [flag, name] : Names) {
        if (Has(flag)) {
            // The comma goes before every word but the first: RedNoise with FewPoints gives
            // "red-noise,few-points".
            words += words.empty() ? "" : ",";
            words += name;
        }
    }
    return words;
}

} // namespace zeltrovan
