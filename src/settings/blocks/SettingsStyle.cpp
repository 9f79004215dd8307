/*
 * Supplies the colours, fonts and texts shared by the settings widgets, deriving the dimmer text
 * colours from the widget's palette.
 */
#include "settings/blocks/SettingsStyle.h"

#include "kit/theme/EditorTheme.h"
#include "platform/UiFont.h"

#include <QWidget>

namespace pictavo::SettingsStyle {

QColor primary(const QWidget *w, double opacity) {
    QColor c = w ? w->palette().color(QPalette::WindowText) : QColor(Qt::black);
    // Multiplies the alpha the palette colour already has: 0.8 at opacity 0.5 becomes 0.4. Without
    // a widget the base is opaque black.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QColor secondary(const QWidget *w) {
    return primary(w, 0.5);
}
QColor tertiary(const QWidget *w) {
    return primary(w, 0.35);
}
QColor accent() {
    return EditorTheme::accent();
}
QFont font(double size, QFont::Weight weight) {
    return UiFont::system(size, weight);
}

} // namespace pictavo::SettingsStyle

#include "foundation/Localization.h"

namespace pictavo::SettingsStyle {
QString text(std::string_view id) {
    return L10n::shared().string(id);
}
} // namespace pictavo::SettingsStyle
