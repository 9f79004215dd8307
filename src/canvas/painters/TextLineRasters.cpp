#include "canvas/painters/TextLineRasters.h"

#include "canvas/painters/GlyphPathFill.h"
#include "canvas/painters/PaintStep.h"
#include "document/text/GlyphFace.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// Device offsets that differ by less than this are one placement: far below the rasteriser's
// 1/256 pixel grid, and the same offset reached along another chain of transforms differs in
// its last bits.
constexpr double samePlacement = 1e-7;

// Plain solid glyphs and nothing else of what the text painter draws.
bool servedText(const Annotation &a) {
    if (a.text.isEmpty() || a.filled || a.vertical || a.textPathMode != 0 || a.hasTextShadow ||
        a.outlineWidth > 0.05 || a.smartInvert.mode != 0 || a.autoContrastText || a.knockout ||
        a.textUnderline != 0 || !a.strokeEnabled || !a.normalizedTextRuns().empty())
        return false;
    const PaintSource paint = PaintSource::stroke(a);
    return paint.effectiveKind() == PaintSource::solid && !(std::abs(paint.brightness) > 0.001);
}

// A raster image seen at an unrotated scale, blending normally at full opacity: where a copied
// bitmap lays down the pixels a fill would.
bool servedPainter(const QPainter &p) {
    if (!p.isActive() || !p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QPaintDevice *d = p.device();
    if (!d || d->devType() != QInternal::Image || d->devicePixelRatioF() != 1)
        return false;
    const QTransform t = p.deviceTransform();
    return p.opacity() == 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
           t == p.worldTransform() && t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
}

bool samePlacementOf(const QTransform &a, const QTransform &b) {
    return a.m11() == b.m11() && a.m22() == b.m22() && a.type() == b.type() &&
           std::abs(a.dx() - b.dx()) < samePlacement && std::abs(a.dy() - b.dy()) < samePlacement;
}

double alignOffset(std::int64_t align, double blockW, double width) {
    return align == 1 ? (blockW - width) * 0.5 : align == 2 ? blockW - width : 0;
}

// The metrics with every line but the chosen ones emptied: the glyph outlines of those lines
// alone, each where the whole text puts it.
TextMetrics onlyLines(const TextMetrics &m, const std::vector<int> &keep) {
    TextMetrics out = m;
    std::vector<bool> kept(out.lines.size(), false);
    for (int i : keep)
        kept[std::size_t(i)] = true;
    for (std::size_t i = 0; i < out.lines.size(); ++i)
        if (!kept[i])
            out.lines[i].clear();
    return out;
}

} // namespace

void TextLineRasters::clear() {
    style_.reset();
    lines_.clear();
    bands_.clear();
}

bool TextLineRasters::draw(QPainter &p, const Annotation &a, double alpha) {
    if (!servedText(a) || !servedPainter(p))
        return false;
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    if (m.lines.empty() || !(m.lineH > 0))
        return false;
    const QTransform device = p.deviceTransform();
    const QPointF at = device.map(a.start);
    const QPoint whole(int(std::floor(at.x())), int(std::floor(at.y())));
    const QTransform scale = device * QTransform::fromTranslate(-whole.x(), -whole.y());
    Annotation style = a;
    style.text.clear();
    if (!style_ || !(*style_ == style) || !samePlacementOf(scale, scale_) || alpha != alpha_) {
        clear();
        style_ = std::move(style);
        scale_ = scale;
        alpha_ = alpha;
    }
    // Each line with the control rectangle of its glyphs; lines that kept their text and place
    // keep theirs. A line whose glyphs cannot reach the painter's clip is left to the paint that
    // reaches it: a key that re-wraps the lines below it sets only the lines of its own area.
    const std::size_t n = m.lines.size();
    lines_.resize(n);
    const double ascent = TextLineSetting::ascender(m.font);
    const TextAttrs attrs = TextLayout::textAttrs(m.font, m.kern);
    const std::optional<QRectF> reach = GlyphPathFill::paintableDeviceArea(p);
    // Far beyond any glyph's reach above or below its line's pitch band.
    const double inkSlack = 2 * a.fontSize + ascent;
    const auto mayReach = [&](std::size_t i) {
        if (!reach)
            return true;
        const double top = a.start.y() + m.lineH * double(i) - inkSlack;
        const double bottom = a.start.y() + m.lineH * double(i + 1) + inkSlack;
        const QRectF rows = device.mapRect(QRectF(QPointF(a.start.x(), top),
                                                  QPointF(a.start.x() + 1, bottom)));
        return rows.bottom() >= reach->top() && rows.top() <= reach->bottom();
    };
    for (std::size_t i = 0; i < n; ++i) {
        Line &line = lines_[i];
        const double x =
            alignOffset(a.textAlign, m.blockW, i < m.lineWidths.size() ? m.lineWidths[i] : 0);
        const double y = ascent + m.lineH * double(i);
        if (!line.ink.isNull() && line.text == m.lines[i] && line.x == x && line.y == y)
            continue;
        // Without its ink the line is set again by the next draw that reaches it.
        line = Line{m.lines[i], x, y, QRectF(), false};
        if (m.lines[i].isEmpty() || !mayReach(i))
            continue;
        const auto placed = TextGlyphOutlines::placedGlyphs(a, a.start, onlyLines(m, {int(i)}));
        if (!placed)
            return false;
        for (const auto &g : *placed)
            line.ink = line.ink.united(g.controlRect);
        for (const SetGlyphRun &run : TextLineSetting::setLine(m.lines[i], attrs).runs)
            line.colour = line.colour || (run.face && run.face->colour());
        if (line.ink.isNull())
            line.ink = QRectF(a.start, QSizeF(0, 0)); // set, holding no glyph
    }
    if (std::any_of(lines_.begin(), lines_.end(), [](const Line &l) { return l.colour; }))
        return false;
    // The device rows of the lines' glyphs, a pixel wider all round as the fill's pieces reckon.
    std::vector<std::pair<int, int>> rows(n), columns(n);
    for (std::size_t i = 0; i < n; ++i) {
        const QRectF r = scale_.mapRect(lines_[i].ink);
        rows[i] = {int(std::floor(r.top())) - 1, int(std::ceil(r.bottom())) + 1};
        columns[i] = {int(std::floor(r.left())) - 1, int(std::ceil(r.right())) + 1};
    }
    const auto pitchRow = [&](std::size_t k) {
        return int(std::floor(scale_.map(QPointF(0, a.start.y() + m.lineH * double(k))).y()));
    };
    bands_.resize(n);
    p.save();
    p.setWorldTransform(QTransform::fromTranslate(whole.x(), whole.y()));
    for (std::size_t k = 0; k < n; ++k) {
        // The rows between this line's pitch and the next; the first and last bands reach as
        // far as any glyph does.
        int top = pitchRow(k), bottom = pitchRow(k + 1);
        Band want;
        int left = 0, right = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (lines_[i].text.isEmpty() || lines_[i].ink.isEmpty())
                continue;
            if (k == 0)
                top = std::min(top, rows[i].first);
            if (k + 1 == n)
                bottom = std::max(bottom, rows[i].second);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (lines_[i].text.isEmpty() || lines_[i].ink.isEmpty() || rows[i].second <= top ||
                rows[i].first >= bottom)
                continue;
            if (want.lines.empty()) {
                left = columns[i].first;
                right = columns[i].second;
            }
            left = std::min(left, columns[i].first);
            right = std::max(right, columns[i].second);
            want.lines.push_back(int(i));
            want.texts.push_back(lines_[i].text + QLatin1Char('|') +
                                 QString::number(lines_[i].x, 'g', 17));
        }
        if (want.lines.empty() || bottom <= top || right <= left)
            continue;
        want.rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        if (reach && !reach->intersects(QRectF(want.rect.translated(whole))))
            continue;
        Band &band = bands_[k];
        if (band.img.isNull() || band.lines != want.lines || band.texts != want.texts ||
            band.rect != want.rect) {
            want.img = QImage(want.rect.size(), QImage::Format_ARGB32_Premultiplied);
            if (want.img.isNull())
                continue;
            want.img.fill(Qt::transparent);
            {
                // The same pieces, paint and opacity as the text painter's own fill.
                QPainter bp(&want.img);
                bp.setRenderHint(QPainter::Antialiasing);
                bp.setTransform(scale_ * QTransform::fromTranslate(-left, -top));
                const auto placed =
                    TextGlyphOutlines::placedGlyphs(a, a.start, onlyLines(m, want.lines));
                const PaintSource paint = PaintSource::stroke(a);
                if (placed)
                    GlyphPathFill::forEachReachablePiece(
                        bp, *placed, [&](const QPainterPath &piece) {
                            paintStep(bp, paint, piece, alpha, BrightnessAt::insidePaint, nullptr);
                        });
            }
            band = std::move(want);
            ++filled_;
        }
        p.drawImage(band.rect.topLeft(), band.img);
    }
    p.restore();
    return true;
}

} // namespace pictavo
