/*
 * Paints each icon on demand into a transparent image; nothing is cached between calls. The public
 * functions pass a point size and a painting lambda to drawnIcon(), which sets up the image, the
 * painter and the y-up transform, so the lambdas deal only with pens and coordinates. A larger y
 * is therefore nearer the top of the picture. pixmap() turns a finished image into what buttons
 * and segments take.
 */
#include "editor/inspector/InspectorIcons.h"

#include "canvas/painters/CounterPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <numbers>

namespace pictavo::InspectorIcons {

namespace {

// A transparent image of `size` points at `dpr`, painted by `draw` in black under a y-up
// transform (origin at the bottom left, one unit a point).
QImage drawnIcon(QSizeF size, double dpr, const std::function<void(QPainter &, QSizeF)> &draw) {
    // The image is sized in whole device pixels: 16 by 16 points at a ratio of 2 gives 32 by 32.
    // Once the ratio is set on the image, the painter works in points.
    const QSize px(int(std::lround(size.width() * dpr)), int(std::lround(size.height() * dpr)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size starts with undefined pixels, so it has to be cleared before
    // drawing.
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Together these steps map y to height - y: in a 16-point image 0 lands on the bottom edge and
    // 16 on the top. Scaling first would shift the picture out of the image.
    p.translate(0, size.height());
    p.scale(1, -1);
    p.setBrush(Qt::NoBrush);
    draw(p, size);
    return img;
}

QPen iconPen(double width, Qt::PenCapStyle cap = Qt::RoundCap,
             Qt::PenJoinStyle join = Qt::RoundJoin) {
    QPen pen(Qt::black, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    return pen;
}

} // namespace

QImage shapeKindIcon(int code, double dpr) {
    return drawnIcon(shapeKindSize, dpr, [code](QPainter &p, QSizeF) {
        p.setPen(iconPen(1.6, Qt::SquareCap));
        QPainterPath path;
        switch (code) {
        case 1:
            path.addRoundedRect(QRectF(3, 3, 10, 10), 2, 2);
            break;
        case 2:
            path = CounterPainter::counterBalloonPath(QRectF(4.5, 4.5, 9, 9), false);
            break;
        case 3:
            path = CounterPainter::counterSquareBalloonPath(QRectF(3.5, 4.5, 9.5, 9), 2, false);
            break;
        default:
            path.addEllipse(QRectF(3, 3, 10, 10));
            break;
        }
        p.drawPath(path);
    });
}

QImage cornerStyleIcon(int code, double dpr) {
    return drawnIcon(cornerStyleSize, dpr, [code](QPainter &p, QSizeF) {
        p.setPen(iconPen(2));
        // The styles share the upright to (6.75, 11.25) and the bar from (12, 16.5); only the
        // piece between differs. Control points on the outer side round the corner, those on the
        // inner side scoop it.
        QPainterPath path(QPointF(6.75, 6));
        path.lineTo(6.75, 11.25);
        if (code == 2)
            path.lineTo(12, 16.5);
        else if (code == 1)
            path.cubicTo(QPointF(12, 11.25), QPointF(12, 13.5), QPointF(12, 16.5));
        else
            path.cubicTo(QPointF(6.75, 14.25), QPointF(9, 16.5), QPointF(12, 16.5));
        path.lineTo(18, 16.5);
        p.drawPath(path);
    });
}

QImage shapeToolIcon(double dpr) {
    return drawnIcon(shapeToolSize, dpr, [](QPainter &p, QSizeF) {
        p.setPen(iconPen(1.5, Qt::SquareCap));
        p.drawRoundedRect(QRectF(1.4, 4.8, 8, 8), 2, 2);
        // The gap: the square's stroke is erased around the circle.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // Radius 5.5 around (10.5, 5.5), the centre of the circle drawn below. That one has radius
        // 4.1 and its stroke reaches 0.75 further, to 4.85, so a clear ring of 0.65 points
        // remains.
        p.drawEllipse(QRectF(5, 0, 11, 11));
        // Back to normal painting, or the circle's own stroke would erase as well.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setBrush(Qt::NoBrush);
        p.setPen(iconPen(1.5, Qt::SquareCap));
        p.drawEllipse(QRectF(6.4, 1.4, 8.2, 8.2));
    });
}

QImage lineKindIcon(Tool tool, double dpr) {
    return drawnIcon(lineKindSize, dpr, [tool](QPainter &p, QSizeF) {
        p.setPen(iconPen(1.8));
        QPainterPath path;
        if (tool == Tool::leader) {
            path.moveTo(2.5, 13);
            path.lineTo(10, 13);
            path.lineTo(21.5, 3);
        } else if (tool == Tool::curve) {
            path.moveTo(2.5, 4);
            // The curve peaks at y = 13, not at its control points' 16: a quarter of 4 plus three
            // quarters of 16.
            path.cubicTo(QPointF(8, 16), QPointF(16, 16), QPointF(21.5, 4));
        } else {
            path.moveTo(2.5, 3);
            path.lineTo(21.5, 13);
        }
        p.drawPath(path);
    });
}

QImage dashStyleIcon(int code, double dpr) {
    return drawnIcon(dashStyleSize, dpr, [code](QPainter &p, QSizeF s) {
        const double cy = s.height() / 2, r = s.width() - 3;
        if (code == 3) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            // A filled wedge, 1.2 points high at the left and 6.8 at the right, because a pen has
            // one width along the whole line.
            const QPointF quad[] = {{3, cy - 0.6}, {3, cy + 0.6}, {r, cy + 3.4}, {r, cy - 3.4}};
            p.drawPolygon(quad, 4);
            return;
        }
        // The pen is 2 points wide, so the dashed pattern is 5 points on and 4 off; the round caps
        // add a point at each end, leaving about 7 inked and 2 clear. The dotted pattern's dash is
        // almost nothing, and the caps alone make dots 2 points across.
        QPen pen = iconPen(2);
        // Qt's dash lengths are in pen widths.
        if (code == 1)
            pen.setDashPattern({5 / 2.0, 4 / 2.0});
        else if (code == 2)
            pen.setDashPattern({0.01 / 2.0, 4.5 / 2.0});
        pen.setDashOffset(0);
        p.setPen(pen);
        p.drawLine(QPointF(3, cy), QPointF(r, cy));
    });
}

QImage textBoxModeIcon(int code, double dpr) {
    return drawnIcon(textBoxModeSize, dpr, [code](QPainter &p, QSizeF) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(11, 11.3, 8, 3.4), 1, 1);
        p.drawRoundedRect(QRectF(8, 5.3, 14, 3.4), 1, 1);
        p.setBrush(Qt::NoBrush);
        p.setPen(iconPen(1.3, Qt::SquareCap, Qt::MiterJoin));
        // Each frame leaves 2.2 points beside its bar and 1.6 above and below it. The single box
        // of code 1 spans the lower frame's width and both frames' height, from 3.7 to 16.3.
        const QRectF upper(8.8, 9.7, 12.4, 6.6), lower(5.8, 3.7, 18.4, 6.6);
        switch (code) {
        case 1:
            p.drawRect(QRectF(5.8, 3.7, 18.4, 12.6));
            break;
        case 2:
            p.drawRect(upper);
            p.drawRect(lower);
            break;
        case 3:
            for (const QRectF &r : {upper, lower})
                p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            break;
        default:
            break;
        }
    });
}

QImage lineEndIcon(int end, bool mirrored, double dpr) {
    return drawnIcon(lineEndSize, dpr, [end, mirrored](QPainter &p, QSizeF s) {
        // Maps x to width - x, so the same coordinates serve both ends: a tip at 5 lands on 23 in
        // the 28-point image.
        if (mirrored) {
            p.translate(s.width(), 0);
            p.scale(-1, 1);
        }
        const double cy = s.height() / 2;
        // The arrow and the triangle share arms 8 points long, pi/7 to either side of the shaft,
        // with the tip at x = 5: armX is about 12.21 and armY about 3.47.
        const double armX = 5 + 8 * std::cos(std::numbers::pi / 7);
        const double armY = 8 * std::sin(std::numbers::pi / 7);
        // Where the shaft begins. The ends move it to their joint: the tip for the arrow, the base
        // for the triangle, the right edge at 9 for the circles, which keeps the open one hollow.
        // Without an end it stays 7.
        double start = 7;
        switch (end) {
        case 1: { // arrow
            p.setPen(iconPen(1.8));
            QPainterPath chevron(QPointF(armX, cy - armY));
            chevron.lineTo(5, cy);
            chevron.lineTo(armX, cy + armY);
            p.drawPath(chevron);
            start = 5;
            break;
        }
        case 2: { // triangle
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            const QPointF tri[] = {{5, cy}, {armX, cy - armY}, {armX, cy + armY}};
            p.drawPolygon(tri, 3);
            p.setBrush(Qt::NoBrush);
            start = armX;
            break;
        }
        case 3: // open circle
            p.setPen(iconPen(1.6));
            p.drawEllipse(QRectF(1, cy - 4, 8, 8));
            start = 9;
            break;
        case 4: // filled circle
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawEllipse(QRectF(1, cy - 4, 8, 8));
            p.setBrush(Qt::NoBrush);
            start = 9;
            break;
        default:
            break;
        }
        p.setPen(iconPen(1.8));
        p.drawLine(QPointF(start, cy), QPointF(s.width() - 3, cy));
    });
}

// At a ratio of 1, a 32-pixel image drawn for 16 points would be shown twice as large.
QPixmap pixmap(const QImage &image) {
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(image.devicePixelRatio());
    return pm;
}

} // namespace pictavo::InspectorIcons
