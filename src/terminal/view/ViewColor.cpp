/*
 * Converts between the terminal's 16-bit components and QColor, and computes inverted and faint
 * colours. toTerminal, inverse and dimmed ask hasSrgbForm first, so a colour it rejects takes a
 * fallback path instead of entering the arithmetic.
 */
#include "terminal/view/ViewColor.h"

namespace pictavo::term {

namespace {

// Both ends count as inside; a NaN fails the comparisons and is rejected.
bool inUnitRange(float v) {
    return v >= 0.0f && v <= 1.0f;
}

QColor srgb(double r, double g, double b, double a) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

} // namespace

QColor ViewColor::fromTerminal(const Color &color) {
    return QColor(QRgba64::fromRgba64(color.red, color.green, color.blue, 0xFFFF));
}

bool ViewColor::hasSrgbForm(const QColor &color) {
    if (!color.isValid())
        return false;
    // Only extended RGB can carry components outside 0…1, so other valid specs need no range
    // check.
    if (color.spec() != QColor::ExtendedRgb)
        return true;
    return inUnitRange(color.redF()) && inUnitRange(color.greenF()) && inUnitRange(color.blueF()) &&
           inUnitRange(color.alphaF());
}

Color ViewColor::toTerminal(const QColor &color) {
    if (!hasSrgbForm(color))
        return Color::defaultForeground();
    // Colours hold 16-bit components, so c / 65535 × 65535 truncated is the component itself;
    // going through floats would lose one step.
    const QRgba64 rgb = color.toRgb().rgba64();
    return Color(rgb.red(), rgb.green(), rgb.blue());
}

QColor ViewColor::inverse(const QColor &color) {
    if (!hasSrgbForm(color))
        return color;
    const QColor rgb = color.toRgb();
    return srgb(1.0 - rgb.redF(), 1.0 - rgb.greenF(), 1.0 - rgb.blueF(), rgb.alphaF());
}

QColor ViewColor::dimmed(const QColor &color, const QColor &towards) {
    if (!hasSrgbForm(color) || !hasSrgbForm(towards))
        return color;
    const QColor a = color.toRgb();
    const QColor b = towards.toRgb();
    // Red 1.0 dimmed towards 0.0 becomes 0.5; the second colour's alpha has no influence.
    return srgb((a.redF() + b.redF()) * 0.5, (a.greenF() + b.greenF()) * 0.5,
                (a.blueF() + b.blueF()) * 0.5, a.alphaF());
}

} // namespace pictavo::term
