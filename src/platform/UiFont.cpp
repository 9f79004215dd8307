#include "platform/UiFont.h"

#include <QFontDatabase>

namespace pictavo::UiFont {

namespace {
QFont sized(QFont f, double size, QFont::Weight weight) {
    // Pixel sizes are exact in device-independent pixels, which is what a point means here.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(weight);
    return f;
}
} // namespace

QFont system(double size, QFont::Weight weight) {
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size, weight);
}

QFont family(const QString &name, double size, QFont::Weight weight) {
    return sized(QFont(name), size, weight);
}

} // namespace pictavo::UiFont
