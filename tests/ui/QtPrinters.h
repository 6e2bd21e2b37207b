/*
 * Prints Qt strings, rectangles, sizes and colours through PrintTo overloads. They stand in the
 * global namespace, beside the Qt types, because GoogleTest finds them by argument-dependent
 * lookup. A QRect(8, 8, 753, 289) prints as (8, 8, 753 x 289).
 */
#pragma once

// Readable GoogleTest failure output for the Qt values the window tests compare.
#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << '(' << rect.left() << ", " << rect.top() << ", " << rect.width() << " x " << rect.height() << ')';
}

inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}

inline void PrintTo(const QColor& colour, std::ostream* out) {
    *out << "rgb(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ')';
}
