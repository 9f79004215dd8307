#pragma once

#include "kit/color/stores/Rgb.h"

#include <QColor>
#include <QString>
#include <optional>

namespace pictavo::ColorText {

// "#" and two upper-case hexadecimal digits each for red, green and blue: the sRGB component
// (clamped to 0...1, NaN as 0) × 255, truncated, so 0.5 gives "7F".
QString hex(const QColor &color);
QString hex(const Rgb &rgb);

// Trimmed, one leading "#" dropped, exactly six base-16 digits: that colour; anything else
// gives the system red.
QColor color(const QString &text);

// Six hexadecimal digits as a colour; none unless the text is exactly six base-16 digits.
std::optional<Rgb> sixDigits(const QString &text);

// The picker's hexadecimal field: only the hexadecimal digits of the text count; exactly six
// of them give a colour, anything else none.
std::optional<Rgb> hexField(const QString &text);

// A number typed into a field: only the digits count (and with `allowPoint`, the decimal point).
// A minus sign before the first digit makes the number negative, which clamps to 0. Empty or
// unreadable text gives 0.
double typedNumber(const QString &text, bool allowPoint);

// The picker's red, green and blue fields: the typed whole number clamped to 0...255, ÷ 255.
double componentField(const QString &text);

// A gradient stop's position field, in percent: the typed number ÷ 100, clamped to 0...1.
double positionField(const QString &text);

} // namespace pictavo::ColorText
