#pragma once

#include <string>
#include <string_view>

namespace zeltrovan {

// The message boxes of the derivative, three-sigma, offset and spectrum actions, exactly as
// the user sees them.
inline constexpr std::string_view FileNotProcessed = "Файл не обработан!";
inline constexpr std::string_view DerivativeNotTakenForSigma =
    "\"Не взята производная (Кнопка \"ПРОИЗВОДНАЯ\")";
inline constexpr std::string_view DerivativeNotTakenForOffset =
    "Не взята производная (Кнопки \"ПРОИЗВОДНАЯ\" и \"3-SIGMA\")";
inline constexpr std::string_view CentralPeriodFormatWrong =
    "Неверен формат Центрального периода.\n\rПроверьте соответствие десятичного разделителя.";
inline constexpr std::string_view OffsetNotRemoved =
    "Не убрано постоянное смещение (Кнопка \"УБРАТЬ СМЕЩЕНИЕ\")";

// Two neighbouring points at one time: quotes that time in the general number format.
inline std::string EqualTimesMessage(std::string_view timeText) {
    std::string text = "Два подряд одинаковых значения времени:\n\r";
    text += timeText;
    text += "\n\rИзвините, бесконечных производных не берём.";
    return text;
}

inline std::string PointsRemovedMessage(std::size_t removed) {
    return "Убрано точек: " + std::to_string(removed);
}

} // namespace zeltrovan
