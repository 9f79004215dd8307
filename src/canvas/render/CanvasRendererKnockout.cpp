// Knockout groups: the members of a group drawn into one layer that cuts through what lies
// below it, and the layer kept between the steps of a drag.

#include "canvas/render/CanvasRenderer.h"

#include "canvas/painters/ClipMaskChain.h"
#include "canvas/painters/PaintHelpers.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/PaintReach.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "imaging/OffscreenLayer.h"
#include "imaging/RowBandDraw.h"
#include "imaging/ScratchPixels.h"

#include <QPainter>
#include <QRegion>

namespace pictavo {

namespace {

// Device pixels of the largest knockout group layer kept between the steps of a drag (16 MB).
constexpr long long maxKeptKnockoutPixels = 4'000'000;

// Scratch pixels a thread keeps for the knockout layers it composes for one pass alone.
constexpr std::size_t keptScratchBytes = std::size_t(16) << 20;

} // namespace

void CanvasRenderer::drawKnockoutGroup(QPainter &p, std::size_t base, std::size_t end,
                                       std::size_t &next, const std::vector<QRectF> &repaint) {
    // The base and the knockouts above it form one group: the knockouts erase the base's
    // pixels where they would paint and are never painted themselves. The group's layers
    // cover only the device pixels the base can reach.
    const auto &list = doc_.annotations();
    std::size_t last = base + 1;
    while (last < end && isKnockoutMember(last))
        ++last;
    next = last;
    QImage *device = PaintHelpers::rasterDevice(p);
    const Annotation &b = list[base];
    // Turned or whole-canvas bodies: be generous.
    const std::optional<QRectF> own = PaintReach::of(b);
    const QRectF reach = own ? *own : documentRect().united(PaintReach::ownArea(b));
    const QRect reached = p.transform().mapRect(reach).toAlignedRect().intersected(device->rect());
    // Within the painter's clip too: pixels outside it are never shown, and the layer keeps
    // whole-pixel offsets, so what lies inside is drawn exactly as on a larger layer.
    QRect area = reached;
    if (p.hasClipping())
        area &= p.deviceTransform().mapRect(p.clipBoundingRect()).toAlignedRect();
    // And within the repaint areas it meets: the clip's bounds span every area of a slider
    // step, so a group across the canvas would fill canvas-sized layers for a few small areas.
    QRegion within;
    if (!repaint.empty()) {
        const QRectF grown = reach.adjusted(-1, -1, 1, 1);
        for (const QRectF &r : repaint)
            if (r.intersects(grown))
                within |= p.transform().mapRect(r).toAlignedRect();
        area &= within.boundingRect();
    }
    if (area.isEmpty())
        return;
    // A group composed for this pass alone is drawn only where those areas lie within it.
    const QRegion composed = repaint.empty() ? QRegion(area) : within & area;
    // While a slider drags, a group it did not write is composed once over all it reaches and
    // kept: the steps blend the part they repaint.
    QImage made;
    const QImage *layer = nullptr;
    QPoint origin = area.topLeft();
    if (own && keepsKnockoutLayer(base, last) &&
        (long long)reached.width() * reached.height() <= maxKeptKnockoutPixels) {
        KnockoutLayerCache::Key key;
        key.members = doc_.sharedEntries(base, last);
        key.toDevice = p.transform();
        key.area = reached;
        key.hints = int(p.renderHints());
        made = caches_.knockoutLayers.find(key);
        // A group the drag writes is new on every step: kept, it would be composed whole on
        // each of them and never used again.
        if (made.isNull() && caches_.knockoutLayers.askedLastPass(key)) {
            made = composeKnockoutGroup(p, base, last, reached, QRegion(reached), true);
            if (made.isNull())
                return;
            caches_.knockoutLayers.keep(std::move(key), made);
        }
        if (!made.isNull()) {
            layer = &made;
            origin = reached.topLeft();
        }
    }
    if (!layer) {
        made = composeKnockoutGroup(p, base, last, area, composed, false);
        if (made.isNull())
            return;
        layer = &made;
    }
    p.save();
    p.resetTransform();
    const QRect source = area.translated(-origin);
    drawInRowBands(p, QRectF(area), [&] { p.drawImage(area.topLeft(), *layer, source); });
    p.restore();
}

bool CanvasRenderer::keepsKnockoutLayer(std::size_t base, std::size_t last) const {
    if (!options_.gate || options_.isExporting || doc_.videoTime || halftoneStylizing_ ||
        below_.rendering())
        return false;
    // Clip masks and counters' numbers depend on other annotations of the list.
    const auto &list = doc_.annotations();
    for (std::size_t j = base; j < last; ++j) {
        const Annotation &a = list[j];
        if (a.maskUID != 0 || a.clipMaskUID != 0 || a.tool == Tool::counter)
            return false;
    }
    return true;
}

QImage CanvasRenderer::composeKnockoutGroup(QPainter &p, std::size_t base, std::size_t last,
                                            const QRect &area, const QRegion &pixels, bool kept) {
    const auto &list = doc_.annotations();
    const QTransform toLayer = p.transform() * QTransform::fromTranslate(-area.x(), -area.y());
    // The pixels asked for, in the layer's own: what the members draw, rings and fills
    // included, is worked out there alone, each pixel as a whole layer would have it.
    const QRegion clip = pixels.translated(-area.topLeft()) & QRect(QPoint(0, 0), area.size());
    const bool clipped = clip != QRegion(QRect(QPoint(0, 0), area.size()));
    // Layers made on every step of a drag come from the thread's scratch pixels; a kept one is
    // an image of its own.
    thread_local ScratchPixels layerScratch(keptScratchBytes), silhouetteScratch(keptScratchBytes);
    const auto makeLayer = [&](ScratchPixels *scratch) {
        QImage image = scratch ? scratch->image(area.size())
                               : QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    };
    const auto beginLayer = [&](QPainter &q) {
        q.setRenderHints(p.renderHints());
        if (clipped)
            q.setClipRegion(clip); // in layer pixels: set before the mapping
        q.setTransform(toLayer);
    };
    QImage layer = makeLayer(kept ? nullptr : &layerScratch);
    if (layer.isNull())
        return layer;
    QPainter lp(&layer);
    beginLayer(lp);
    drawIndex(lp, base);
    for (std::size_t j = base + 1; j < last; ++j) {
        Annotation a = doc_.videoTime ? list[j].animated(*doc_.videoTime) : list[j];
        a.opacity = 1;
        QImage silhouette = makeLayer(&silhouetteScratch);
        {
            QPainter sp(&silhouette);
            beginLayer(sp);
            drawBody(sp, a, documentRect(), std::int64_t(j));
        }
        lp.resetTransform();
        lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        drawInRowBands(lp, QRectF(silhouette.rect()), [&] { lp.drawImage(0, 0, silhouette); });
        lp.setTransform(toLayer);
        lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    lp.end();
    return layer;
}

} // namespace pictavo
