#include "ui/chart/TickEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zeltrovan::ui {

namespace {

// Tolerance, in steps, for an end that lies on a multiple but missed it by rounding.
constexpr double OnMultiple = 1e-9;
// Below this relative width, 15-digit labels can no longer tell the ends of a range apart.
constexpr double NarrowestRelativeRange = 1e-12;
// More labels than this on one axis means the step is still far too fine.
constexpr double MostTicks = 1000;

// Mantissa × 10^Exponent with Mantissa 1, 2 or 5, computed so that 0.1, 0.2 and their
// multiples come out as the doubles nearest to the decimals they stand for.
struct TStep {
    int Mantissa = 1;
    int Exponent = 0;

    double Multiple(double k) const {
        const double scaled = k * Mantissa;
        return Exponent >= 0 ? scaled * std::pow(10.0, Exponent) : scaled / std::pow(10.0, -Exponent);
    }
    double Value() const { return Multiple(1); }
    void Next() {
        if (Mantissa == 5) {
            Mantissa = 1;
            ++Exponent;
        } else {
            Mantissa = Mantissa == 1 ? 2 : 5;
        }
    }

    // The smallest step not below least (> 0, finite).
    static TStep AtLeast(double least) {
        TStep step{1, static_cast<int>(std::floor(std::log10(least)))};
        while (step.Value() < least * (1 - OnMultiple)) {
            step.Next();
        }
        return step;
    }
};

struct TChosen {
    TStep Step;
    TTicks Ticks;
};

bool Labellable(TAxisRange range, double axisLength) {
    const double width = range.Max - range.Min;
    const double magnitude = std::max(std::fabs(range.Min), std::fabs(range.Max));
    return std::isfinite(width) && width > magnitude * NarrowestRelativeRange && axisLength > 0;
}

std::vector<TTick> TicksAt(TStep step, TAxisRange range, const TTickRules& rules) {
    const double first = std::ceil(range.Min / step.Value() - OnMultiple);
    const double last = std::floor(range.Max / step.Value() + OnMultiple);
    std::vector<TTick> ticks;
    for (double k = first; k <= last; ++k) {
        const double value = step.Multiple(k);
        ticks.push_back(
            {value, rules.Format.Format(value, rules.DecimalSeparator, rules.ThousandsSeparator)});
    }
    return ticks;
}

// Requires Labellable(range, axisLength).
TChosen ChooseTicks(TAxisRange range, double axisLength, const TTickRules& rules, const TLabelExtent& extent,
                    double minimumStep) {
    const double pixelsPerValue = axisLength / (range.Max - range.Min);
    const double spacing = 1 + rules.SeparationPercent / 100.0;
    const auto labelExtent = [&](double value) {
        return extent(rules.Format.Format(value, rules.DecimalSeparator, rules.ThousandsSeparator));
    };
    // Start from the ends' labels, which are as long as most, and step up until all fit.
    const double guess =
        std::max({labelExtent(range.Min), labelExtent(range.Max), 1.0}) * spacing / pixelsPerValue;
    TStep step = TStep::AtLeast(std::max(guess, minimumStep));
    for (;; step.Next()) {
        const double count = std::floor(range.Max / step.Value()) - std::ceil(range.Min / step.Value());
        if (count > MostTicks) {
            continue;
        }
        std::vector<TTick> ticks = TicksAt(step, range, rules);
        double widest = 0;
        for (const TTick& tick : ticks) {
            widest = std::max(widest, extent(tick.Label));
        }
        if (step.Value() * pixelsPerValue >= widest * spacing) {
            return {step, {step.Value(), std::move(ticks)}};
        }
    }
}

} // namespace

TTicks ComputeTicks(TAxisRange range, double axisLength, const TTickRules& rules,
                    const TLabelExtent& extent) {
    if (!Labellable(range, axisLength)) {
        return {};
    }
    const double formatStep = std::pow(10.0, -rules.Format.MaxDecimals());
    return ChooseTicks(range, axisLength, rules, extent, std::max(rules.MinIncrement, formatStep)).Ticks;
}

TAxisRange NiceRange(TAxisRange bounds, double axisLength, const TTickRules& rules,
                     const TLabelExtent& extent) {
    if (bounds.Min == bounds.Max) {
        const double half = bounds.Min == 0 ? 0.5 : 0.5 * std::fabs(bounds.Min);
        bounds = {bounds.Min - half, bounds.Max + half};
    }
    if (!Labellable(bounds, axisLength)) {
        return bounds;
    }
    const TStep step = ChooseTicks(bounds, axisLength, rules, extent, 0).Step;
    return {step.Multiple(std::floor(bounds.Min / step.Value() + OnMultiple)),
            step.Multiple(std::ceil(bounds.Max / step.Value() - OnMultiple))};
}

} // namespace zeltrovan::ui
