#pragma once

#include <string>
#include <string_view>

namespace zeltrovan {

// The message boxes of the process-file action, exactly as the user sees them.
inline constexpr std::string_view PositionMustBePositive = "Знакоместо должно быть больше нуля";
inline constexpr std::string_view StartMustPrecedeEnd = "Начальное знакоместо должно быть меньше конечного!";
inline constexpr std::string_view PositionFormatWrong =
    "Неверен формат знакомест.\n\rДопускаются натуральные числа\n\r"
    "или слово EOL (см. описание)";
inline constexpr std::string_view DataReadingProblem =
    "Проблема при чтении данных.\n\rПроверьте правильность указания знакомест,\n\r"
    "количества игнорируемых первых строк,\n\rи соответствие десятичного разделителя.";

// Decreasing time: quotes the time field exactly as it was cut from the line.
inline std::string TimeDecreasesMessage(std::string_view timeText) {
    std::string text = "Значение времени ";
    text += timeText;
    text += " меньше предыдующего.\n\rИзвините, такое не обрабатываем.";
    return text;
}

} // namespace zeltrovan
