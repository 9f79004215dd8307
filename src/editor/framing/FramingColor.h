#pragma once

#include "document/Color.h"

#include <QColor>
#include <vector>

namespace pictavo::FramingColor {

// A chosen colour as the document stores it: its sRGB components with alpha.
inline Color fromQColor(const QColor &c) {
    const QColor s = c.toRgb();
    return Color::rgba(s.redF(), s.greenF(), s.blueF(), s.alphaF());
}

inline QColor toQColor(const Color &c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// The four components red, green, blue, alpha of a chosen colour.
inline std::vector<double> components(const QColor &c) {
    const QColor s = c.toRgb();
    return {s.redF(), s.greenF(), s.blueF(), s.alphaF()};
}

} // namespace pictavo::FramingColor
