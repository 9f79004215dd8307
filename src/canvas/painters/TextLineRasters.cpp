#include "canvas/painters/TextLineRasters.h"

#include "canvas/painters/GlyphPathFill.h"
#include "canvas/painters/PaintStep.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"
#include "document/text/TextMetrics.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

// The device pixels a box of device coordinates may touch, one pixel wider all round, as the
// fill's pieces reckon them.
QRect pixelBox(const QRectF &device) {
    const int left = int(std::floor(device.left())) - 1;
    const int top = int(std::floor(device.top())) - 1;
    const int right = int(std::ceil(device.right())) + 1;
    const int bottom = int(std::ceil(device.bottom())) + 1;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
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
    // Each line with its glyphs in place; lines that kept their text and place keep theirs. A
    // line whose glyphs cannot reach the painter's clip is left to the paint that reaches it: a
    // key that re-wraps the lines below it sets only the lines of its own area.
    const std::size_t n = m.lines.size();
    lines_.resize(n);
    const double ascent = TextLineSetting::ascender(m.font);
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
            textAlignOffset(a.textAlign, m.blockW, i < m.lineWidths.size() ? m.lineWidths[i] : 0);
        const double y = ascent + m.lineH * double(i);
        if (line.glyphs && line.text == m.lines[i] && line.x == x && line.y == y)
            continue;
        // Without its glyphs the line is set again by the next draw that reaches it.
        line = Line{m.lines[i], x, y, nullptr, QRect(), false};
        if (!m.lines[i].isEmpty() && !mayReach(i))
            continue;
        auto glyphs = std::make_shared<std::vector<Glyph>>();
        if (!m.lines[i].isEmpty()) {
            auto placed = TextGlyphOutlines::lineGlyphPlacements(a, a.start, m, i);
            if (!placed)
                return false;
            glyphs->reserve(placed->glyphs.size());
            for (TextGlyphOutlines::GlyphPlacement &g : placed->glyphs) {
                if (g.sized.isEmpty())
                    continue; // a space: no pixel
                const QRect pixels = pixelBox(scale_.mapRect(g.controlRect()));
                glyphs->push_back({std::move(g), pixels});
                line.pixels |= pixels;
            }
            line.colour = placed->colour;
        }
        line.glyphs = std::move(glyphs);
    }
    if (std::any_of(lines_.begin(), lines_.end(), [](const Line &l) { return l.colour; }))
        return false;
    const auto pitchRow = [&](std::size_t k) {
        return int(std::floor(scale_.map(QPointF(0, a.start.y() + m.lineH * double(k))).y()));
    };
    // The first and last bands reach as far as any glyph does.
    int inkTop = pitchRow(0), inkBottom = pitchRow(n);
    for (const Line &line : lines_)
        if (!line.pixels.isEmpty()) {
            inkTop = std::min(inkTop, line.pixels.top());
            inkBottom = std::max(inkBottom, line.pixels.bottom() + 1);
        }
    bands_.resize(n);
    p.save();
    p.setWorldTransform(QTransform::fromTranslate(whole.x(), whole.y()));
    for (std::size_t k = 0; k < n; ++k) {
        // The rows between this line's pitch and the next, and the lines whose glyphs reach
        // into them.
        const int top = k == 0 ? inkTop : pitchRow(k);
        const int bottom = k + 1 == n ? inkBottom : pitchRow(k + 1);
        std::vector<std::pair<int, Glyphs>> now;
        int left = 0, right = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Line &line = lines_[i];
            if (!line.glyphs || line.pixels.isEmpty() || line.pixels.bottom() < top ||
                line.pixels.top() >= bottom)
                continue;
            if (now.empty()) {
                left = line.pixels.left();
                right = line.pixels.right() + 1;
            }
            left = std::min(left, line.pixels.left());
            right = std::max(right, line.pixels.right() + 1);
            now.emplace_back(int(i), line.glyphs);
        }
        Band &band = bands_[k];
        if (now.empty() || bottom <= top || right <= left) {
            band = Band();
            continue;
        }
        const QRect want(QPoint(left, top), QPoint(right - 1, bottom - 1));
        if (reach && !reach->intersects(QRectF(want.translated(whole))))
            continue;
        std::optional<std::pair<int, int>> dirty;
        if (band.img.isNull() || band.rect.top() != want.top() ||
            band.rect.bottom() != want.bottom()) {
            band = Band{want, QImage(want.size(), QImage::Format_ARGB32_Premultiplied), {}};
            dirty = std::pair(left, right);
        } else {
            dirty = changedColumns(band, now, want);
            if (band.rect != want) {
                // The columns both share keep their pixels; the others are filled.
                QImage img(want.size(), QImage::Format_ARGB32_Premultiplied);
                const int from = std::max(want.left(), band.rect.left());
                const int to = std::min(want.right(), band.rect.right()) + 1;
                if (!img.isNull() && from < to)
                    for (int y = 0; y < img.height(); ++y)
                        std::memcpy(img.scanLine(y) + 4 * (from - want.left()),
                                    band.img.constScanLine(y) + 4 * (from - band.rect.left()),
                                    std::size_t(4 * (to - from)));
                int dirtyFrom = dirty ? dirty->first : std::numeric_limits<int>::max();
                int dirtyTo = dirty ? dirty->second : std::numeric_limits<int>::min();
                if (from >= to) {
                    dirtyFrom = left;
                    dirtyTo = right;
                }
                if (from < to && left < from) {
                    dirtyFrom = std::min(dirtyFrom, left);
                    dirtyTo = std::max(dirtyTo, from);
                }
                if (from < to && to < right) {
                    dirtyFrom = std::min(dirtyFrom, to);
                    dirtyTo = std::max(dirtyTo, right);
                }
                dirty.reset();
                if (dirtyFrom < dirtyTo)
                    dirty = std::pair(dirtyFrom, dirtyTo);
                band.img = std::move(img);
                band.rect = want;
            }
        }
        if (band.img.isNull()) {
            band = Band();
            continue;
        }
        if (dirty)
            fill(band, now, std::max(dirty->first, left), std::min(dirty->second, right), a, alpha);
        band.held = std::move(now);
        p.drawImage(band.rect.topLeft(), band.img);
    }
    p.restore();
    return true;
}

std::optional<std::pair<int, int>>
TextLineRasters::changedColumns(const Band &band, const std::vector<std::pair<int, Glyphs>> &now,
                                const QRect &rect) {
    int from = std::numeric_limits<int>::max(), to = std::numeric_limits<int>::min();
    const auto add = [&](const Glyph &g) {
        if (g.pixels.bottom() < rect.top() || g.pixels.top() > rect.bottom())
            return;
        from = std::min(from, g.pixels.left());
        to = std::max(to, g.pixels.right() + 1);
    };
    const auto addAll = [&](const Glyphs &glyphs) {
        for (const Glyph &g : *glyphs)
            add(g);
    };
    // Both lists go by line; a line's glyphs that kept their outline and place on both sides
    // of an edit (those before it, and those after it when nothing moved them) are kept.
    auto was = band.held.begin();
    auto is = now.begin();
    while (was != band.held.end() || is != now.end()) {
        if (is == now.end() || (was != band.held.end() && was->first < is->first)) {
            addAll((was++)->second);
            continue;
        }
        if (was == band.held.end() || is->first < was->first) {
            addAll((is++)->second);
            continue;
        }
        const std::vector<Glyph> &before = *was->second, &after = *is->second;
        ++was, ++is;
        if (&before == &after)
            continue;
        std::size_t head = 0;
        while (head < before.size() && head < after.size() && before[head] == after[head])
            ++head;
        std::size_t tail = 0;
        while (tail < before.size() - head && tail < after.size() - head &&
               before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        for (std::size_t g = head; g + tail < before.size(); ++g)
            add(before[g]);
        for (std::size_t g = head; g + tail < after.size(); ++g)
            add(after[g]);
    }
    if (from >= to)
        return std::nullopt;
    return std::pair(from, to);
}

void TextLineRasters::fill(Band &band, const std::vector<std::pair<int, Glyphs>> &now, int from,
                           int to, const Annotation &a, double alpha) {
    if (from >= to)
        return;
    // The columns as an image of their own over the band's pixels: the fill reaches no pixel
    // beyond them, and lays down inside them what a fill of the whole band would.
    QImage columns(band.img.bits() + 4 * (from - band.rect.left()), to - from, band.img.height(),
                   band.img.bytesPerLine(), band.img.format());
    columns.fill(Qt::transparent);
    const QRect area(from, band.rect.top(), to - from, band.rect.height());
    std::vector<TextGlyphOutlines::PlacedGlyph> glyphs;
    for (const auto &line : now)
        for (const Glyph &g : *line.second)
            if (g.pixels.adjusted(-1, -1, 1, 1).intersects(area))
                glyphs.push_back(g.placement.placed());
    if (!glyphs.empty()) {
        // The same pieces, paint and opacity as the text painter's own fill.
        QPainter bp(&columns);
        bp.setRenderHint(QPainter::Antialiasing);
        bp.setTransform(scale_ * QTransform::fromTranslate(-from, -band.rect.top()));
        const PaintSource paint = PaintSource::stroke(a);
        GlyphPathFill::forEachReachablePiece(bp, glyphs, [&](const QPainterPath &piece) {
            paintStep(bp, paint, piece, alpha, BrightnessAt::insidePaint, nullptr);
        });
    }
    ++filled_;
    filledPixels_ += std::uint64_t(area.width()) * std::uint64_t(area.height());
}

} // namespace pictavo
