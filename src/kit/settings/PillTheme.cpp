/*
 * Every colour here is chosen by one dark flag: a caller gets it once from isDark and passes it to
 * the rest, so one paint never mixes the two looks.
 */
#include "kit/settings/PillTheme.h"

#include "kit/theme/EditorTheme.h"

namespace pictavo::PillTheme {

bool isDark(const QPalette &palette) {
    // QColor::lightness() runs from 0 to 255, so 127 still counts as dark and 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor field(bool dark) {
    return dark ? EditorTheme::field() : QColor::fromRgbF(0, 0, 0, 0.05f);
}

QColor fieldBorder(bool dark) {
    return dark ? EditorTheme::fieldBorder() : QColor::fromRgbF(0, 0, 0, 0.12f);
}

QColor segOverlay(bool dark) {
    return dark ? QColor::fromRgbF(1, 1, 1, 0.052f) : QColor::fromRgbF(0, 0, 0, 0.075f);
}

QColor label(bool dark) {
    return dark ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor secondaryLabel(bool dark) {
    return dark ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
}

} // namespace pictavo::PillTheme
