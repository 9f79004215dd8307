// The view's paint pass: the rows from the cache of the visible rows (drawn again only where
// they went stale), then the overlays, the ruler and the playhead.
#include "foundation/Localization.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/VideoTimelineView.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace pictavo {

void VideoTimelineView::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    // Rows must come first: they fill the dirty area with the panel colour and would cover any
    // overlay drawn earlier. A false result means the cache drew nothing, so the rows are painted
    // directly.
    if (!paintRowsCached(p, dirty))
        paintRows(p, QRectF(dirty));
    // Written as a negated comparison so that a NaN duration is refused as well.
    if (!track() || !(track()->durationSafe() > 0))
        return;
    p.setRenderHint(QPainter::Antialiasing);
    drawReorderGhost(p);
    drawInsertionLine(p);
    drawDropIndicator(p);
    // Inside a scroll area the ruler stays at the top of the visible part; without one it sits at
    // the top of the widget.
    drawRuler(p, scrollArea() ? visibleRect().top() : 0, QRectF(dirty));
    drawMarqueeAndSnap(p);
    positionPlayheadLayers();
}

bool VideoTimelineView::paintRowsCached(QPainter &p, const QRect &dirty) {
    // Only pixels that copy one to one: a raster image at a whole pixel ratio, moved by whole
    // pixels (a grab scaled or turned draws directly).
    if (!cacheRows)
        return false;
    QPaintEngine *engine = p.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QTransform t = p.deviceTransform();
    // A ratio of 2 with an offset of 10 passes. A ratio of 1.5, an offset of 10.5, unequal scales
    // or any rotation is refused, since copied pixels would then have to be resampled.
    const double ratio = t.m11();
    if (t.type() > QTransform::TxScale || ratio != t.m22() || ratio < 1 ||
        ratio != std::round(ratio) || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()))
        return false;
    // The cache covers only the visible part of the widget. A dirty area that reaches beyond it
    // cannot be filled from the cache and is painted directly.
    const QRect area = visibleRect().toAlignedRect().intersected(rect());
    if (area.isEmpty() || !area.contains(dirty))
        return false;
    // The order matters: prepare sets the area and inputs, redraw paints through paintRows, and
    // blit copies the result. The cast holds because the device type was checked above.
    drawingCache_.prepare(area, int(ratio), static_cast<QImage *>(device)->format(),
                          drawingInputs(), basePeaks);
    drawingCache_.redraw([this](QPainter &cp, const QRect &r) { paintRows(cp, QRectF(r)); });
    drawingCache_.blit(p, dirty);
    return true;
}

// Collects the values the rows are drawn from, for the cache to be prepared with. Anything new
// that paintRows comes to depend on belongs here too, or the cache is not told when it changes.
TimelineDrawingInputs VideoTimelineView::drawingInputs() const {
    TimelineDrawingInputs in;
    if (const TrackTimeline *tr = track()) {
        in.track = tr;
        in.duration = tr->duration;
        in.trimIn = tr->trimIn;
        in.trimOut = tr->trimOut;
        in.tailExtension = tr->tailExtension;
        in.durationSafe = tr->durationSafe();
        in.timelineDuration = tr->timelineDuration();
        in.baseHidden = tr->baseHidden;
        in.removedRanges = tr->removedRanges;
        in.clips = tr->clips;
    }
    in.axisDuration = axisDuration();
    in.width = width();
    in.thumbnails.reserve(thumbnails.size());
    // QImage's cache key changes when the image is modified, so a number stands in for the pixels.
    for (const QImage &img : thumbnails)
        in.thumbnails.push_back(img.cacheKey());
    const auto keys = [](const std::map<int, std::vector<QImage>> &byAnn) {
        std::vector<std::pair<int, std::vector<qint64>>> out;
        for (const auto &[ann, images] : byAnn) {
            std::vector<qint64> k;
            for (const QImage &img : images)
                k.push_back(img.cacheKey());
            out.emplace_back(ann, std::move(k));
        }
        return out;
    };
    in.clipThumbs = keys(clipThumbs);
    in.clipSrcThumbs = keys(clipSrcThumbs);
    in.basePeaksMax = basePeaksMax;
    in.baseCutStart = baseCutStart;
    in.baseLinked = baseLinked;
    in.baseLinkRef = baseLinkRef;
    in.boundaryTransitions = boundaryTransitions;
    in.baseVolumeEnvelope = baseVolumeEnvelope;
    // Only drags of an edge are passed on; a marquee or reorder drag is drawn by the overlays and
    // leaves the row inputs alone. The snapped flag is for ivIn and ivOut, not for the two trim
    // kinds.
    if (const auto &d = drag()) {
        const bool edge = d->kind == Drag::Kind::ivIn || d->kind == Drag::Kind::ivOut;
        if (edge || d->kind == Drag::Kind::trimIn || d->kind == Drag::Kind::trimOut)
            in.rowDrag = *d;
        in.ghostSnapped = edge && snapGuideTime.has_value();
    }
    if (selectedKey_)
        in.selectedKey = std::pair(selectedKey_->annIndex, selectedKey_->key);
    // Labels go in as the text actually drawn, so a change of wording alters the inputs.
    in.texts = {LE("◀ 逆"), LE("吸着")};
    return in;
}

// Serves both the widget and the cache, so it must draw only through the given painter. With no
// usable track it leaves just the background.
void VideoTimelineView::paintRows(QPainter &p, const QRectF &dirty) const {
    p.fillRect(dirty, TLTheme::panelBg());
    if (!track() || !(track()->durationSafe() > 0))
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const RowLayout &l = layout();
    // A row is drawn when anything it draws can reach the dirty band: its trim pill, fade knobs
    // and glow rise above it, the base row's transition names hang below.
    const auto meets = [&](double y0, double y1) {
        return y1 + TimelineDrawingCache::overflowBelow >= dirty.top() &&
               y0 - TimelineDrawingCache::overflowAbove <= dirty.bottom();
    };
    // Audio rows already covered by the track row above them, which the loop must not draw a
    // second time on their own.
    std::set<int> painted;
    const double w = width();
    for (std::size_t e = 0; e < l.entries.size(); ++e) {
        const RowLayout::Entry &entry = l.entries[e];
        if (entry.isAudio) {
            if (painted.count(entry.idx) || entry.idx < 0 || entry.idx >= int(audioRows().size()))
                continue;
            const Extent r = l.audioRect.at(entry.idx);
            if (meets(r.y, r.y + r.h))
                drawStandaloneAudioRow(p, entry.idx, QRectF(0, r.y, w, r.h));
            continue;
        }
        if (entry.idx < 0 || entry.idx >= int(rows().size()))
            continue;
        const Row &row = rows()[entry.idx];
        const Extent r = l.annRect.at(entry.idx);
        const QRectF videoRect(0, r.y, w, r.h);
        if (row.annIndex == -1) {
            if (meets(r.y, r.y + r.h)) {
                drawBaseRow(p, videoRect);
                drawVolumeEnvelope(p, videoRect);
            }
            continue;
        }
        std::vector<int> joined;
        // Follows the chain while each entry is joined with the next. A joined video entry, then
        // audio 2 (joined), audio 5 (not joined) and audio 7 gives 2 and 5.
        for (std::size_t k = e + 1;
             k < l.entries.size() && l.entries[k].isAudio && l.entries[k - 1].joinedWithNext; ++k)
            joined.push_back(l.entries[k].idx);
        // Recorded before the visibility test, so these rows are not drawn as standalone ones even
        // when the whole set is skipped.
        painted.insert(joined.begin(), joined.end());
        // The set reaches down to the end of its last joined audio row, so a dirty band that
        // touches only the audio still redraws the whole set.
        const double setBottom =
            joined.empty() ? r.y + r.h
                           : audioRowRect(joined.back()).y + audioRowRect(joined.back()).h;
        if (meets(r.y, setBottom))
            drawTrackRow(p, row, videoRect, joined, setBottom);
    }
}

} // namespace pictavo
