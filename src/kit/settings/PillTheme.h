#pragma once

#include <QColor>
#include <QPalette>

namespace pictavo::PillTheme {

// The settings window follows the desktop's light or dark look; its pills take these colours.
// A palette counts as dark when its window colour's lightness is below 128.
bool isDark(const QPalette &palette);

QColor field(bool dark);       // the editor's field colour, or black at 5 %
QColor fieldBorder(bool dark); // the editor's hairline, or black at 12 %
QColor segOverlay(bool dark);  // white at 5.2 %, or black at 7.5 %
QColor label(bool dark);       // primary text
QColor secondaryLabel(bool dark);

} // namespace pictavo::PillTheme
