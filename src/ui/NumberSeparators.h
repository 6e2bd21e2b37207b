#pragma once

#include <QChar>
#include <QLocale>

namespace zeltrovan::ui {

// The regional separators as the actions and charts use them. Decimal is one byte because the
// core reads and writes UTF-8 texts with a one-character separator: a locale whose decimal
// point is missing or not ASCII counts as unreadable and gives '.'. Thousands goes only to the
// charts' bottom axes, so any character serves; a locale without one gives ','.
struct TNumberSeparators {
    char Decimal = '.';
    QChar Thousands = u',';

    friend bool operator==(const TNumberSeparators&, const TNumberSeparators&) = default;
};

TNumberSeparators ReadNumberSeparators(const QLocale& locale);

} // namespace zeltrovan::ui
