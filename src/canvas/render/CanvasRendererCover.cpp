// The steps of the composite's pass that opaque movie frames hide: drawn only where they show.
#include "canvas/render/CanvasRenderer.h"

#include "canvas/painters/PaintHelpers.h"
#include "canvas/render/PaintReach.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo {

QPointF CanvasRenderer::documentOffset() const {
    const double s = layout_.contentScale;
    return {layout_.image.x() - content_.x() * s, layout_.image.y() - content_.y() * s};
}

QRectF CanvasRenderer::annotationClip() const {
    return options_.isExporting || options_.viewBounds.isEmpty()
               ? QRectF(QPointF(0, 0), layout_.canvas)
               : options_.viewBounds;
}

std::optional<OpaqueCover> CanvasRenderer::movieCover(QPainter &p) const {
    // On screen only, in the canvas's own pass: the gated passes of a drag keep pictures of
    // their own steps, and the pictures below draw the list again apart.
    if (view_.videoObjectFrames.empty() || options_.isExporting || options_.gate ||
        gpuOverlayPass_ || halftoneStylizing_ || below_.rendering() || view_.overlayExportMode)
        return std::nullopt;
    // A frame's own pixel wholly replaces the one below it only when drawn at full coverage
    // into raster pixels, over and unfaded, along the axes.
    const QTransform entry = p.transform();
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() < 1 ||
        !PaintHelpers::rasterDevice(p) || entry != p.deviceTransform() ||
        entry.type() > QTransform::TxScale)
        return std::nullopt;
    // A clip set through a fractional backing scale covers the pixels along its edges in part:
    // there a frame lets what lies below show.
    const double backing = options_.backingScale;
    if (p.hasClipping() && !(backing >= 1 && std::floor(backing) == backing))
        return std::nullopt;
    // Blur boxes, magnifiers and smart-inverts show pictures of what lies below them, drawn
    // with what the canvas's pass drew before (the scale its shadows were built at).
    const auto &list = doc_.annotations();
    if (std::any_of(list.begin(), list.end(), [](const Annotation &a) {
            return a.tool == Tool::blur || a.tool == Tool::magnifier || a.smartInvert.mode != 0;
        }))
        return std::nullopt;
    std::size_t end = list.size();
    if (const std::optional<std::size_t> split = canvasSplit())
        end = std::min(end, *split);
    QTransform toDevice = entry;
    toDevice.translate(documentOffset().x(), documentOffset().y());
    toDevice.scale(layout_.contentScale, layout_.contentScale);
    if (toDevice.type() > QTransform::TxScale)
        return std::nullopt;
    const QRectF clip = entry.mapRect(annotationClip());
    OpaqueCover cover;
    for (const auto &[index, frame] : view_.videoObjectFrames) {
        if (index < 0 || std::size_t(index) >= end)
            continue;
        const auto i = std::size_t(index);
        if (view_.gpuClipIndices.count(index) || view_.editingSuppressedIndex == index ||
            (view_.exportOnlyIndices && !view_.exportOnlyIndices->count(index)))
            continue;
        // Not shown now, or the base of a knockout group, whose knockouts take pixels out.
        if (!visibleAt(list[i], doc_.videoTime) || (i + 1 < end && isKnockoutMember(i + 1)))
            continue;
        const Annotation shown = shownAt(i);
        if (!OpaqueCover::opaqueObject(shown, caches_.clipGrades.graded(frame, index, shown)))
            continue;
        cover.add(i, toDevice.mapRect(QRectF(shown.start, shown.end).normalized()), clip);
    }
    if (cover.empty())
        return std::nullopt;
    return cover;
}

void CanvasRenderer::drawUncovered(QPainter &p, std::size_t first, Narrowing narrowing,
                                   const QRectF &extent, const std::function<void()> &draw) {
    const QRegion covered = cover_ ? cover_->from(first) : QRegion();
    if (covered.isEmpty()) {
        draw();
        return;
    }
    const QTransform t = p.transform();
    QRect reach = p.hasClipping() ? t.mapRect(p.clipBoundingRect()).toAlignedRect()
                                  : PaintHelpers::rasterDevice(p)->rect();
    if (!extent.isEmpty())
        reach &= t.mapRect(extent).toAlignedRect();
    QRegion open = QRegion(reach) - covered;
    if (open.isEmpty())
        return;
    if (narrowing == Narrowing::none) {
        draw();
        return;
    }
    if (narrowing == Narrowing::rowRuns) {
        QRegion runs;
        for (const QRect &r : open)
            runs += QRect(QPoint(reach.left(), r.top()), r.bottomRight());
        open = runs;
    }
    p.save();
    p.resetTransform();
    p.setClipRegion(open, Qt::IntersectClip);
    p.setTransform(t);
    draw();
    p.restore();
}

bool CanvasRenderer::coveredStep(const QPainter &p, std::size_t index) const {
    const std::optional<QRectF> reach = PaintReach::of(shownAt(index));
    if (!reach)
        return false;
    // The same slack for antialiased edges as the repaint's reach test; nothing is drawn
    // outside the clip.
    QRect device = p.transform().mapRect(reach->adjusted(-1, -1, 1, 1)).toAlignedRect();
    if (p.hasClipping())
        device &= p.transform().mapRect(p.clipBoundingRect()).toAlignedRect();
    return cover_->hides(index + 1, device);
}

} // namespace pictavo
