#pragma once

#include <QFont>

namespace pictavo::UiFont {

// A font whose size of N points draws N device-independent pixels tall, whatever the screen's
// DPI: every interface font is made here.
QFont system(double size, QFont::Weight weight = QFont::Normal);
QFont family(const QString &family, double size, QFont::Weight weight = QFont::Normal);

} // namespace pictavo::UiFont
