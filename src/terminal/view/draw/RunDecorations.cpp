/*
 * Turns the style of a run and the custom glyphs of a row into marks and paints them. Underlines
 * and strikethroughs are first computed as strokes by strokes(), then painted by
 * drawRunAttributes(); block elements go through blockFills() in the same way, so the geometry can
 * be had without a painter. Box drawings are rounded to device pixels here and handed to
 * BoxDrawingRenderer cell by cell. Coordinates are in points with y growing downwards, and `scale`
 * is the number of device pixels to a point.
 */
#include "terminal/view/draw/RunDecorations.h"

#include "terminal/view/draw/BlockElementMapping.h"
#include "terminal/view/draw/BoxDrawingRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::term {

namespace {

DecorationStroke straight(double x0, double x1, double y, double width, const QColor &color) {
    DecorationStroke s;
    s.path = QPolygonF{QPointF(x0, y), QPointF(x1, y)};
    s.width = width;
    s.color = color;
    return s;
}

} // namespace

// At scale 2 a thickness of 1.2 gives round(2.4) / 2 = 1 point, and 0.1 rounds to 0 and is raised
// to 0.5. `scale` must not be 0, which strokes() sees to before calling.
double decorationThickness(double scale, double thickness) {
    return std::max(std::round(scale * thickness) / scale, 0.5);
}

DecorationFont DecorationFont::of(const QFont &font) {
    const QFontMetricsF m(font);
    return {m.underlinePos(), m.lineWidth(), m.xHeight()};
}

UnderlineStyle RunDecorations::resolveUnderlineStyle(const TextRunStyle &style) {
    // 0 is the absence of an own style: the encoded one decides.
    if (style.underlineStyle > 0 && style.underlineStyle <= 255)
        if (auto s = underlineStyleFromRaw(std::uint8_t(style.underlineStyle)))
            return *s;
    const int v = style.underlineMask;
    // Both bits of 9 must be set, and this is tested first: a mask of 0x109 is double, not dotted.
    // Any other non-zero mask without the dot or dash bits ends as single.
    if ((v & 9) == 9)
        return UnderlineStyle::double_;
    if (v & 0x100)
        return UnderlineStyle::dotted;
    if (v & 0x600)
        return UnderlineStyle::dashed;
    return v ? UnderlineStyle::single : UnderlineStyle::none;
}

std::vector<DecorationStroke>
RunDecorations::strokes(const TextRunStyle &style, const std::vector<QPointF> &positions,
                        double cellWidth, const DecorationFont &normalFont,
                        const DecorationFont &runFont, const QColor &nativeForeground,
                        double scale) {
    std::vector<DecorationStroke> out;
    if (scale <= 0)
        scale = 1;
    // Rounded up so that strokes of neighbouring cells overlap rather than leave a gap: a cell of
    // 8.4 gives strokes 9 long.
    const double span = std::ceil(cellWidth);
    const bool underlined = style.underlineStyle != 0 || style.underlineMask != 0;
    if (underlined) {
        const QColor color = style.underlineColor.value_or(nativeForeground);
        // Position and thickness come from the normal font, not the run's, so the underline keeps
        // one height and weight across runs in different faces.
        const double p = normalFont.underlinePosition;
        const double t = decorationThickness(scale, normalFont.underlineThickness);
        const double t1 = std::max(t, 1.0);
        const UnderlineStyle kind = resolveUnderlineStyle(style);
        for (const QPointF &q : positions) {
            const double x0 = q.x(), x1 = q.x() + span, y = q.y() + p;
            switch (kind) {
            case UnderlineStyle::none:
                break;
            case UnderlineStyle::single:
                out.push_back(straight(x0, x1, y, t, color));
                break;
            case UnderlineStyle::double_:
                out.push_back(straight(x0, x1, y, t, color));
                // The strokes' centres lie t + 1 apart, which leaves one point clear between them.
                out.push_back(straight(x0, x1, y + t + 1, t, color));
                break;
            case UnderlineStyle::curly: {
                // Made as a straight stroke only for its width and colour; the path is replaced by
                // a sampled sine.
                DecorationStroke s = straight(x0, x0, y, t, color);
                s.path.clear();
                // With t = 1 the period is 4 and the step 1, so the points lie 0, 1, 0 and -1 from
                // `y` and then repeat. The phase starts afresh at each glyph's `x0`.
                const double period = std::max(4 * t, 4.0);
                for (double x = x0; x <= x1; x += t1)
                    s.path << QPointF(x,
                                      y + t1 * std::sin(2 * std::numbers::pi * (x - x0) / period));
                out.push_back(std::move(s));
                break;
            }
            case UnderlineStyle::dotted: {
                DecorationStroke s = straight(x0, x1, y, t, color);
                // Divided by `t` because dashes are counted in pen widths: at t = 0.5, {2, 4}
                // means 1 point on and 2 points off.
                s.dashes = {t1 / t, 2 * t1 / t};
                s.roundCaps = true;
                out.push_back(std::move(s));
                break;
            }
            case UnderlineStyle::dashed: {
                DecorationStroke s = straight(x0, x1, y, t, color);
                // At least 2 points long: t = 0.5 gives 4 pen widths, t = 1 gives 2.
                const double dash = std::max(2 * t, 2.0) / t;
                s.dashes = {dash, dash};
                out.push_back(std::move(s));
                break;
            }
            }
        }
    }
    if (style.strikethroughStyle != 0) {
        const int v = style.strikethroughStyle;
        const QColor color = style.strikethroughColor.value_or(nativeForeground);
        // Unlike the underline, this is measured from the run's own font, since the line has to
        // cross that font's letters.
        const double u = decorationThickness(scale, runFont.underlineThickness);
        const double rise = (runFont.xHeight + u) / 2;
        for (const QPointF &q : positions) {
            const double y = q.y() - rise;
            auto line = [&](double at) {
                DecorationStroke s = straight(q.x(), q.x() + span, at, u, color);
                if (v & 0x200)
                    s.dashes = {2 / u, 2 / u};
                out.push_back(std::move(s));
            };
            line(y);
            // The second line of a double strikethrough goes below the first.
            if ((v & 9) == 9)
                line(y + u + 1);
        }
    }
    return out;
}

void RunDecorations::drawRunAttributes(QPainter &painter,
                                       const std::vector<DecorationStroke> &strokes) {
    if (strokes.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (const DecorationStroke &s : strokes) {
        QPen pen(s.color, s.width);
        // Flat caps end a line exactly at its last point, where square ones would run into the
        // next cell.
        pen.setCapStyle(s.roundCaps ? Qt::RoundCap : Qt::FlatCap);
        if (!s.dashes.empty()) {
            pen.setDashPattern(QList<qreal>(s.dashes.begin(), s.dashes.end()));
            pen.setDashOffset(0);
        }
        painter.setPen(pen);
        painter.drawPolyline(s.path);
    }
    painter.restore();
}

std::vector<RunDecorations::BlockFill>
RunDecorations::blockFills(const std::vector<CustomGlyphItem> &items, QPointF rowOrigin,
                           QSizeF cell, double scale, bool antialias) {
    std::vector<BlockFill> out;
    const double cw = cell.width(), ch = cell.height();
    for (const CustomGlyphItem &item : items) {
        const auto *rects = BlockElementMapping::find(item.codePoint);
        if (!rects)
            continue;
        const double left = rowOrigin.x() + cw * double(item.column);
        // Rectangles are given in eighths of the item's whole width, so an item two columns wide
        // stretches them. In a cell 8 by 16, `unit` is 1 and `eighth` is 2.
        const double unit = cw * double(item.columnWidth) / 8;
        const double eighth = ch / 8;
        for (const BlockElementRect &r : *rects) {
            double x0 = left + unit * r.x0, x1 = left + unit * r.x1;
            double y0 = rowOrigin.y() + eighth * r.y0, y1 = rowOrigin.y() + eighth * r.y1;
            if (!antialias && scale > 0) {
                // Floor for the near edges and ceil for the far ones: at scale 2, 3.3 to 7.1
                // becomes 3 to 7.5, so the fill may grow by part of a pixel but does not shrink.
                x0 = std::floor(x0 * scale) / scale;
                y0 = std::floor(y0 * scale) / scale;
                x1 = std::ceil(x1 * scale) / scale;
                y1 = std::ceil(y1 * scale) / scale;
            }
            const double w = std::max(x1 - x0, 0.0), h = std::max(y1 - y0, 0.0);
            if (w == 0 || h == 0)
                continue;
            QColor color = item.foreground;
            // The rectangle's own alpha multiplies that of the foreground, so a translucent colour
            // stays translucent.
            color.setAlphaF(float(std::min(item.foreground.alphaF() * rawValue(r.alpha), 1.0)));
            out.push_back({QRectF(x0, y0, w, h), color});
        }
    }
    return out;
}

void RunDecorations::drawBlockElements(QPainter &painter, const std::vector<CustomGlyphItem> &items,
                                       QPointF rowOrigin, QSizeF cell, double scale,
                                       bool antialias) {
    if (items.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    // `antialias` must match the render hint set above: it decides whether the edges are snapped.
    for (const BlockFill &f : blockFills(items, rowOrigin, cell, scale, antialias))
        painter.fillRect(f.rect, f.color);
    painter.restore();
}

int RunDecorations::boxBaseThickness(double scale, const DecorationFont &normalFont) {
    const long byScale = std::lround(scale);
    // At scale 2 with an underline thickness of 1, the font gives lround(2.7) = 3 against 2 from
    // the scale, so the result is 3.
    const long byFont = std::lround(scale * normalFont.underlineThickness * 1.35);
    return int(std::max({byScale, byFont, 1L}));
}

void RunDecorations::drawBoxDrawings(QPainter &painter, const std::vector<CustomGlyphItem> &items,
                                     QPointF rowOrigin, QSizeF cell, double scale,
                                     const DecorationFont &normalFont) {
    if (items.empty() || scale <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int base = boxBaseThickness(scale, normalFont);
    const long heightPx = std::max(std::lround(scale * cell.height()), 1L);
    const long topPx = std::lround(scale * rowOrigin.y());
    const double top = double(topPx) / scale;
    // Where the transform is `scale` on whole device pixels, lines and dashes are filled in
    // device pixels directly: the same boxes without a transform set up for every cell.
    const QTransform world = painter.worldTransform();
    const QTransform device = painter.deviceTransform();
    // Compared exactly: with a fractional offset or another scale, the rounded positions below
    // would not be device pixels.
    bool onPixels = device.type() <= QTransform::TxScale && device.m11() == scale &&
                    device.m22() == scale && device.dx() == std::round(device.dx()) &&
                    device.dy() == std::round(device.dy());
    const QPoint shift(int(device.dx()), int(device.dy())); // the row's device offset
    bool inPixels = false;
    // True when the painter's coordinates are now exactly the device's pixels.
    auto toPixels = [&] {
        if (inPixels)
            return true;
        // Undoes the whole mapping to the device, whatever part of it lies outside the world
        // transform. Inverting can leave rounding errors, hence the check of the result.
        painter.setWorldTransform(device.inverted() * world);
        const QTransform aligned = painter.deviceTransform();
        inPixels =
            aligned.type() <= QTransform::TxTranslate && aligned.dx() == 0 && aligned.dy() == 0;
        if (!inPixels) {
            painter.setWorldTransform(world);
            // Stops later items from trying the same switch again.
            onPixels = false;
        }
        return inPixels;
    };
    auto toPoints = [&] {
        if (!inPixels)
            return;
        painter.setWorldTransform(world);
        inPixels = false;
    };
    for (const CustomGlyphItem &item : items) {
        const long leftPx =
            std::lround(scale * (rowOrigin.x() + cell.width() * double(item.column)));
        // The right edge is rounded from its own column, not from the left edge plus a width, so
        // neighbours share it. Cells 8.4 wide at scale 1 span 0 to 8 and 8 to 17: widths differ,
        // but no gap opens.
        const long rightPx = std::lround(
            scale * (rowOrigin.x() + cell.width() * double(item.column + item.columnWidth)));
        const long widthPx = std::max(rightPx - leftPx, 1L);
        QColor color = item.foreground;
        color.setAlphaF(std::clamp(color.alphaF(), 0.0f, 1.0f));
        const QSizeF size(double(widthPx) / scale, double(heightPx) / scale);
        // toPixels() comes last because it changes the painter. Consecutive items that pass share
        // one switch.
        if (onPixels && BoxDrawingRenderer::boxesOnly(item.codePoint) && toPixels()) {
            BoxDrawingRenderer::drawInPixels(item.codePoint, painter,
                                             shift + QPoint(int(leftPx), int(topPx)), size, scale,
                                             color, base);
            continue;
        }
        // draw() is given points, so the caller's transform has to be back first.
        toPoints();
        BoxDrawingRenderer::draw(item.codePoint, painter, QPointF(double(leftPx) / scale, top),
                                 size, scale, color, base);
    }
    painter.restore();
}

} // namespace pictavo::term
