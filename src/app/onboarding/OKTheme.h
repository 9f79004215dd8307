#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;
class QWidget;

// The onboarding kit's shared look: two fixed colours, the row background, and fonts.
namespace pictavo::OKTheme {

QColor accent(); // sRGB (10, 132, 255)
QColor green();  // sRGB (5, 150, 105)

// The adaptive label colour of `widget` (dark text on a light window, light on a dark one).
QColor primary(const QWidget *widget);
QColor withOpacity(QColor color, double opacity);

// A rounded rectangle filled with the primary colour at 0.05, with a 0.5 pt border at 0.07
// drawn inside its edge.
void paintRowBackground(QPainter &painter, const QRectF &rect, double cornerRadius,
                        const QColor &primary);

QFont font(double size, QFont::Weight weight = QFont::Normal);

// The hierarchical text styles: secondary and tertiary forms of the primary colour.
QColor secondary(const QWidget *widget);
QColor tertiary(const QWidget *widget);

} // namespace pictavo::OKTheme
