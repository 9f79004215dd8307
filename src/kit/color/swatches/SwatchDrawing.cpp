/*
 * Paints the round swatches of a colour picker straight onto the caller's painter. The checker,
 * wheel and gradient clip to the oval of their rectangle between save and restore, so the
 * painter's state comes back as it was. The ring and the automatic disc do not save: the pen,
 * brush and font they set stay on the painter after they return.
 */
#include "kit/color/swatches/SwatchDrawing.h"

#include "kit/color/stores/ColorPalettes.h"
#include "kit/theme/EditorTheme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace pictavo::SwatchDrawing {

namespace {
QPainterPath oval(const QRectF &rect) {
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}
} // namespace

void drawChecker(QPainter &p, const QRectF &rect, double unit) {
    p.save();
    p.setClipPath(oval(rect), Qt::IntersectClip);
    p.fillRect(rect, QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    // A unit of zero or less would never advance the loops, so then only the light base is drawn.
    if (unit > 0) {
        const QColor dark = QColor::fromRgbF(0.58f, 0.58f, 0.58f);
        int k = 0;
        // Odd rows start one unit further right, so the squares alternate: with unit 4, row 0
        // fills offsets 0, 8, 16 and row 1 fills 4, 12, 20.
        for (double y = rect.top(); y < rect.bottom(); y += unit, ++k)
            for (double x = rect.left() + (k % 2 ? unit : 0); x < rect.right(); x += 2 * unit)
                p.fillRect(QRectF(x, y, unit, unit), dark);
    }
    p.restore();
}

void drawColorWheel(QPainter &p, const QRectF &rect) {
    p.save();
    p.setClipPath(oval(rect), Qt::IntersectClip);
    const double r = rect.width() / 2;
    const QPointF c = rect.center();
    p.setPen(Qt::NoPen);
    // Wedge i starts at i * 6 degrees and takes hue i / 60: wedge 10 spans 60 to 66 degrees in
    // yellow.
    for (int i = 0; i < 60; ++i) {
        QPainterPath wedge(c);
        // Angles counter-clockwise from +x with y up, as the hue wheel runs.
        wedge.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), i * 6.0, 6.0);
        wedge.closeSubpath();
        p.setBrush(QColor::fromHsvF(float(i / 60.0), 1, 1));
        p.drawPath(wedge);
    }
    // The white is gone at 95% of the radius, which leaves the rim in full colour.
    QRadialGradient g(c, 0.95 * r);
    g.setColorAt(0, QColor(255, 255, 255, 255));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(g);
    p.drawEllipse(rect);
    p.restore();
}

void drawCustomGradientIcon(QPainter &p, const QRectF &rect) {
    p.save();
    p.setClipPath(oval(rect), Qt::IntersectClip);
    QLinearGradient g(rect.topLeft(), rect.topRight());
    const QColor colors[] = {ColorPalettes::systemRed(),    ColorPalettes::systemOrange(),
                             ColorPalettes::systemYellow(), ColorPalettes::systemGreen(),
                             ColorPalettes::systemBlue(),   ColorPalettes::systemPurple(),
                             ColorPalettes::systemPink(),   ColorPalettes::systemRed()};
    for (int i = 0; i < 8; ++i)
        g.setColorAt(i / 7.0, colors[i]);
    p.fillRect(rect, g);
    p.restore();
}

void drawRing(QPainter &p, const QRectF &rect) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(EditorTheme::fieldBorder(), 1));
    // The half-unit inset keeps the 1-wide stroke inside the rectangle.
    p.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
}

void drawAuto(QPainter &p, const QRectF &rect, const QString &title) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    p.drawEllipse(rect);
    const QFont font = EditorTheme::font(rect.width() * 0.42, QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::white);
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, title);
    // drawText() takes the baseline, so the ascent is added to the top of the centred text box.
    p.drawText(QPointF(rect.center().x() - size.width() / 2,
                       rect.center().y() - size.height() / 2 + QFontMetricsF(font).ascent()),
               title);
    drawRing(p, rect);
}

} // namespace pictavo::SwatchDrawing
