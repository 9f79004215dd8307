#pragma once

#include "terminal/buffer/Color.h"

#include <QColor>

namespace pictavo::term {

// Conversions between the terminal's 16-bit colours and drawing colours, and the two colour
// operations the view's drawing needs. Drawing colours are sRGB.
struct ViewColor {
    // Each component c / 65535, alpha 1.
    static QColor fromTerminal(const Color &color);
    // Each sRGB component × 65535, truncated (the 16-bit component); the default foreground for a
    // colour without an sRGB form (invalid, or extended components outside 0…1).
    static Color toTerminal(const QColor &color);
    // (1 − r, 1 − g, 1 − b) with the same alpha; the colour unchanged without an sRGB form.
    static QColor inverse(const QColor &color);
    // The mean of both colours' components with the first one's alpha: faint text. The first
    // colour unchanged when either has no sRGB form.
    static QColor dimmed(const QColor &color, const QColor &towards);
    // Whether the colour has an sRGB form with components in 0…1.
    static bool hasSrgbForm(const QColor &color);
};

} // namespace pictavo::term
