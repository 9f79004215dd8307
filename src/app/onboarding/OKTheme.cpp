/*
 * Derives the kit's text and row shades from one palette colour by scaling its alpha, so the same
 * calls suit light and dark windows.
 */
#include "app/onboarding/OKTheme.h"

#include "platform/UiFont.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace pictavo::OKTheme {

QColor accent() {
    return QColor::fromRgb(10, 132, 255);
}
QColor green() {
    return QColor::fromRgb(5, 150, 105);
}

QColor primary(const QWidget *widget) {
    return widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor secondary(const QWidget *widget) {
    return withOpacity(primary(widget), 0.55);
}
QColor tertiary(const QWidget *widget) {
    return withOpacity(primary(widget), 0.3);
}

void paintRowBackground(QPainter &painter, const QRectF &rect, double cornerRadius,
                        const QColor &primaryColor) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(primaryColor, 0.05));
    painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(primaryColor, 0.07), 0.5));
    // Half the 0.5 pen width: a stroke is centred on its path, so this inset keeps it inside
    // `rect`, and the radius shrinks by the same amount to stay concentric.
    const QRectF inset = rect.adjusted(0.25, 0.25, -0.25, -0.25);
    painter.drawRoundedRect(inset, cornerRadius - 0.25, cornerRadius - 0.25);
    painter.restore();
}

QFont font(double size, QFont::Weight weight) {
    return UiFont::system(size, weight);
}

} // namespace pictavo::OKTheme
