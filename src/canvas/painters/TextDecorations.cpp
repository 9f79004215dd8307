#include "canvas/painters/TextDecorations.h"

#include "canvas/painters/GlyphRingField.h"
#include "canvas/painters/PaintStep.h"
#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"
#include "document/text/GlyphFace.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"
#include "document/text/TextMetrics.h"
#include "imaging/OffscreenLayer.h"
#include "platform/DebugLog.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <string>

namespace pictavo::TextDecorations {

namespace {

constexpr double kMaxMaskSide = 8192;
// The lowest density a ring's mask is cut at (a text some 500,000 points across).
constexpr double kMinMaskDensity = 1.0 / 64;
// The widest ring, in device pixels, drawn with the path stroker rather than cut from the
// glyphs' distance field at a lower density.
constexpr double kWidestStrokedRing = 64;

QPainterPath rectPath(const QRectF &r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}

void paintOver(QPainter &p, const PaintSource &paint, const QRectF &rect, double opacity,
               BelowSource *imageSources) {
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    paintStep(p, paint, rectPath(rect), opacity, BrightnessAt::insidePaint, imageSources);
}

double alignOffset(std::int64_t align, const TextMetrics &m, std::size_t i) {
    return textAlignOffset(align, m.blockW, i < m.lineWidths.size() ? m.lineWidths[i] : 0);
}

double ascentOf(const TextMetrics &m) {
    return m.ascent > 0 ? m.ascent : TextLineSetting::ascender(m.font);
}

bool horizontalStraight(const Annotation &a) {
    return a.textPathMode == 0 && !a.vertical;
}

StyledLine lineAt(const TextMetrics &m, std::size_t i, bool styled) {
    if (styled && m.attrLines && i < m.attrLines->size())
        return (*m.attrLines)[i];
    return StyledLine{m.lines[i], {}};
}

} // namespace

void paintGlyphFill(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                    BelowSource *imageSources) {
    paintOver(p, PaintSource::stroke(a), rect, alpha, imageSources);
}

void paintTextOutline(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                      BelowSource *imageSources) {
    paintOver(p, PaintSource::outline(a), rect, alpha * a.outlineOpacity, imageSources);
}

void paintTextOutline2(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                       BelowSource *imageSources) {
    paintOver(p, PaintSource::outline2(a), rect, alpha * a.outline2Opacity, imageSources);
}

void paintTextOutlineFlat(QPainter &p, const Annotation &a, const QRectF &rect,
                          BelowSource *imageSources) {
    paintOver(p, PaintSource::outline(a), rect, 1, imageSources);
}

void paintTextOutline2Flat(QPainter &p, const Annotation &a, const QRectF &rect,
                           BelowSource *imageSources) {
    paintOver(p, PaintSource::outline2(a), rect, 1, imageSources);
}

namespace {

// The ring drawn with the path stroker, for glyphs whose distance field would be too big; a
// null mask when its pixels cannot be had.
RingMask strokedRingMask(const QPainterPath &G, double W, double innerW, double u, const QRectF &B,
                         double t) {
    RingMask out;
    out.rect = B;
    const QImage grey = GlyphRingField::greyPicture(B, t, [&](QPainter &mp) {
        QPainterPath g = G;
        g.setFillRule(Qt::WindingFill);
        mp.fillPath(g, Qt::white);
        mp.fillPath(strokedOutline(g, 2 * W, Qt::RoundCap), Qt::white);
        mp.fillPath(g, Qt::black);
        if (innerW > 0.5)
            mp.fillPath(strokedOutline(g, 2 * innerW, Qt::RoundCap), Qt::black);
        if (u > 0.5 && innerW < 0.5) {
            mp.save();
            mp.setClipPath(g);
            mp.fillPath(strokedOutline(g, 2 * u, Qt::RoundCap), Qt::white);
            mp.restore();
        }
    });
    if (grey.isNull())
        return out;
    // The grey levels are the coverage of the clip.
    out.mask = QImage(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(),
                      QImage::Format_Alpha8)
                   .copy();
    return out;
}

} // namespace

RingMask ringMask(const QPainterPath &G, double W, double innerW, double u, const QRectF &B,
                  double pixelsPerPoint, const QRectF &needed) {
    double t = std::clamp(pixelsPerPoint, 1.0, 8.0);
    // A ring wider than a mask can hold at this density is cut at a lower one and drawn softer:
    // the vector fallback would unite a stroke that wide with the glyphs, at a cost that grows
    // without bound with the width. Beyond the lowest density, and when its pixels cannot be
    // had, no ring.
    const bool reduced =
        !(std::ceil(B.width() * t) < kMaxMaskSide && std::ceil(B.height() * t) < kMaxMaskSide);
    if (reduced) // at most a glyph field's pixels over the whole ring
        t = std::min((kMaxMaskSide - 2) / std::max(B.width(), B.height()),
                     0.9 * std::sqrt(GlyphRingField::maxPixels / (B.width() * B.height())));
    const auto notDrawn = [&] {
        RingMask out;
        out.rect = B;
        DebugLog::log("TextDecorations: a text outline of " + std::to_string(W) + " pt around " +
                      std::to_string(B.width()) + "x" + std::to_string(B.height()) +
                      " pt is beyond the pixel budget; not drawn");
        return out;
    };
    // The fallback clip keeps the glyph interiors too. Only made without a mask: the union of
    // the stroked glyphs with the glyphs costs more than the whole mask.
    const auto withFallback = [&] {
        if (reduced)
            return notDrawn();
        RingMask out;
        out.rect = B;
        QPainterPath inside = G;
        inside.setFillRule(Qt::WindingFill);
        out.fallback = strokedOutline(G, 2 * W, Qt::RoundCap).united(inside);
        return out;
    };
    const auto fromField = [&](const GlyphRingField::Field &field) {
        GlyphRingField::Mask m = GlyphRingField::ringMask(field, W, innerW, u, B, needed);
        RingMask out;
        out.rect = m.rect;
        out.mask = std::move(m.image);
        return out;
    };
    if (reduced && !(t >= kMinMaskDensity))
        return withFallback();
    // Cut from the glyphs' distance field, which a width change reuses.
    if (const auto field = GlyphRingField::forGlyphs(G, W, t)) {
        RingMask out = fromField(*field);
        return out.mask.isNull() ? withFallback() : out;
    }
    // Stroking a ring past the mask's side costs minutes for a long text: a reduced ring comes
    // from the glyphs' field or not at all.
    if (reduced)
        return withFallback();
    // Nor is a wide ring stroked: every row of its picture crosses the stroke of every glyph
    // edge, a cost of the glyphs' outline times the ring's width. It is cut from the glyphs'
    // field at the density the field's pixel budget allows (drawn softer, which a ring that
    // wide does not show), so that its cost follows the glyphs, not the width.
    if (W * t > kWidestStrokedRing) {
        for (double lower =
                 std::min(t / 2, std::sqrt(GlyphRingField::maxPixels / (B.width() * B.height())));
             lower >= kMinMaskDensity; lower /= 2)
            if (const auto field = GlyphRingField::forGlyphs(G, W, lower)) {
                RingMask out = fromField(*field);
                if (!out.mask.isNull())
                    return out;
                break;
            }
        return notDrawn();
    }
    RingMask stroked = strokedRingMask(G, W, innerW, u, B, t);
    return stroked.mask.isNull() ? withFallback() : stroked;
}

void paintGlyphOutlineVector(QPainter &p, const Annotation &a, const QPainterPath &G, double W,
                             double innerW, int layer, double underlap, BelowSource *imageSources) {
    if (!(W > 0.01) || G.isEmpty() || !p.isActive())
        return;
    const QRectF bb = G.boundingRect();
    if (!(bb.width() > 0.5 && bb.height() > 0.5))
        return;
    const QRectF B = bb.adjusted(-(W + 2), -(W + 2), W + 2, W + 2);
    const QRectF area = bb.adjusted(-(W + 1), -(W + 1), W + 1, W + 1);
    const double t = std::sqrt(std::abs(p.transform().determinant()));
    // Only where the clip lets the ring through, and a few pixels beside it that a smooth
    // scaling of the mask samples and the mask's own edge falls in: a band or a repaint area
    // meets a part of a large text.
    QRectF needed;
    if (p.hasClipping()) {
        const double beside = 4 / std::max(t, 0.01);
        needed = p.clipBoundingRect().adjusted(-beside, -beside, beside, beside) & B;
        if (needed.isEmpty())
            return;
    }
    const RingMask ring = ringMask(G, W, innerW, underlap, B, t, needed);
    const auto paint = [&](QPainter &q) {
        if (layer == 2)
            paintTextOutline2(q, a, area, 1, imageSources);
        else
            paintTextOutline(q, a, area, 1, imageSources);
    };
    p.save();
    if (!ring.mask.isNull()) {
        OffscreenLayer group(p, B);
        group.clipToMask(ring.mask, ring.rect);
        paint(group.painter());
    } else {
        p.setClipPath(ring.fallback, Qt::IntersectClip);
        paint(p);
    }
    p.restore();
}

std::optional<Decoration> underlineDecorationGeometry(std::int64_t style, double x0, double x1,
                                                      double y, double fontSize) {
    if (!(x1 > x0 + 0.5))
        return std::nullopt;
    const double e = std::max(0.06 * fontSize, 1.5);
    Decoration d;
    if (style == 4) {
        constexpr int n = 27;
        QPointF top[n], bottom[n];
        for (int i = 0; i < n; ++i) {
            const double s = double(i) / (n - 1);
            const double x = x0 + (x1 - x0) * s;
            const double g = std::max(2.2 * e * (0.7 * std::sin(M_PI * s) + 0.3), 0.5 * e);
            top[i] = QPointF(x, y - g / 2);
            bottom[i] = QPointF(x, y + g / 2);
        }
        d.path.moveTo(top[0]);
        for (int i = 1; i < n; ++i)
            d.path.lineTo(top[i]);
        for (int i = n - 1; i >= 0; --i)
            d.path.lineTo(bottom[i]);
        d.path.closeSubpath();
        d.filled = true;
    } else if (style == 3) {
        d.lineWidth = 0.7 * e;
        d.path.moveTo(x0, y);
        d.path.lineTo(x1, y);
        d.path.moveTo(x0, y + 1.9 * e);
        d.path.lineTo(x1, y + 1.9 * e);
    } else if (style == 2) {
        d.lineWidth = e;
        d.roundJoins = true;
        const double wave = std::max(0.5 * fontSize, 8.0);
        const double step = std::max(wave / 12, 1.5);
        d.path.moveTo(x0, y);
        for (int k = 1;; ++k) {
            const double x = x0 + step * k;
            if (x > x1)
                break;
            d.path.lineTo(x, y + 1.5 * e * std::sin((x - x0) / wave * 2 * M_PI));
        }
    } else {
        d.lineWidth = e;
        d.path.moveTo(x0, y);
        d.path.lineTo(x1, y);
    }
    return d;
}

void paintDecoration(QPainter &p, const Decoration &d, const QColor &color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (d.filled) {
        p.fillPath(d.path, color);
    } else {
        QPen pen(color, d.lineWidth, Qt::SolidLine, Qt::RoundCap,
                 d.roundJoins ? Qt::RoundJoin : Qt::MiterJoin);
        p.strokePath(d.path, pen);
    }
    p.restore();
}

void drawTextColorGlyphs(QPainter &p, const Annotation &a, QPointF origin, const TextMetrics &m,
                         double alpha) {
    if (!horizontalStraight(a) || !(alpha > 0.001) || !p.isActive())
        return;
    const double ascent = ascentOf(m);
    const TextAttrs base = TextLayout::textAttrs(m.font, m.kern, 0);
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        if (m.lines[i].isEmpty())
            continue;
        const SetLine set = TextLineSetting::setLine(lineAt(m, i, true), base);
        const double x0 = origin.x() + alignOffset(a.textAlign, m, i);
        const double y = origin.y() + ascent + m.lineH * double(i);
        for (const SetGlyphRun &run : set.runs) {
            if (!run.face || !run.face->colour())
                continue;
            QRawFont raw;
            for (std::size_t j = 0; j < run.glyphs.size(); ++j) {
                if (!run.face->outline(run.glyphs[j]).isEmpty())
                    continue;
                if (!raw.isValid()) {
                    QFont f(run.face->family());
                    f.setPixelSize(std::max(1, int(std::lround(run.size))));
                    raw = QRawFont::fromFont(f);
                    if (!raw.isValid())
                        break;
                    raw.setPixelSize(run.size);
                }
                QGlyphRun g;
                g.setRawFont(raw);
                g.setGlyphIndexes({run.glyphs[j]});
                g.setPositions({QPointF(0, 0)});
                p.save();
                p.setOpacity(p.opacity() * std::clamp(alpha, 0.0, 1.0));
                p.drawGlyphRun(QPointF(x0 + run.positions[j].x(), y + run.positions[j].y()), g);
                p.restore();
            }
        }
    }
}

bool textHasColorGlyphs(const Annotation &a, const TextMetrics &m) {
    if (!horizontalStraight(a))
        return false;
    const TextAttrs base = TextLayout::textAttrs(m.font, m.kern, 0);
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        if (m.lines[i].isEmpty())
            continue;
        for (const SetGlyphRun &run : TextLineSetting::setLine(lineAt(m, i, false), base).runs)
            if (run.face && run.face->colour())
                return true;
    }
    return false;
}

std::vector<Decoration> underlineDecorations(const Annotation &a, QPointF origin,
                                             const TextMetrics &m) {
    std::vector<Decoration> out;
    if (a.textUnderline == 0 || !horizontalStraight(a))
        return out;
    const double ascent = ascentOf(m);
    const double size = TextLineSetting::pixelSize(m.font);
    const double gap = std::max(0.16 * size, 2.0);
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        if (m.lines[i].isEmpty())
            continue;
        const double x0 = origin.x() + alignOffset(a.textAlign, m, i);
        const double w = i < m.lineWidths.size() ? m.lineWidths[i] : 0;
        const double y = origin.y() + m.lineH * double(i) + ascent + gap;
        if (auto d = underlineDecorationGeometry(a.textUnderline, x0, x0 + w, y, size))
            out.push_back(std::move(*d));
    }
    return out;
}

void drawTextUnderline(QPainter &p, const Annotation &a, QPointF origin, const TextMetrics &m,
                       double alpha) {
    if (!(alpha > 0.001))
        return;
    Color c = a.textUnderlineColor ? *a.textUnderlineColor : a.color;
    c.alpha = std::clamp(alpha, 0.0, 1.0) * std::clamp(c.alpha, 0.0, 1.0);
    const QColor colour = toQColor(c);
    for (const Decoration &d : underlineDecorations(a, origin, m))
        paintDecoration(p, d, colour);
}

} // namespace pictavo::TextDecorations
