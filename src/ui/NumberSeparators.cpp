/*
 * Starts from the default separators and replaces each only when the locale gives a usable one, so
 * either can fall back alone.
 */
#include "ui/NumberSeparators.h"

namespace zeltrovan::ui {

TNumberSeparators ReadNumberSeparators(const QLocale& locale) {
    TNumberSeparators separators;
    if (const QString decimal = locale.decimalPoint();
        !decimal.isEmpty() && decimal.front().unicode() < 128) {
        // The test for codes below 128 makes this cast lossless: ',' (44) passes, while U+066B
        // leaves '.' in place.
        separators.Decimal = static_cast<char>(decimal.front().unicode());
    }
    if (const QString thousands = locale.groupSeparator(); !thousands.isEmpty()) {
        separators.Thousands = thousands.front();
    }
    return separators;
}

} // namespace zeltrovan::ui
