// The renderer's passes: the composite over the backdrop and the card, the veil of spotlights,
// the background fill, and the walk over the annotations that draws each in order (its knockout
// groups and bodies in CanvasRendererKnockout.cpp and CanvasRendererBodies.cpp).

#include "canvas/render/CanvasRenderer.h"

#include "canvas/card/CardBody.h"
#include "canvas/painters/ClipMaskChain.h"
#include "canvas/painters/HalftoneStylize.h"
#include "canvas/painters/LinePainter.h"
#include "canvas/painters/ObjectShadows.h"
#include "canvas/painters/PaintHelpers.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/SpotlightVeil.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/GradientSpec.h"
#include "document/paint/LinearGradients.h"
#include "document/paint/MeshGradients.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// The clip masks of the list a pass draws, indexed on the first look-up within the pass: each
// clipped annotation finds its masks by identifier instead of scanning the list. One per
// drawAnnotations call on the drawing thread (the bands of a repaint draw on threads of their
// own); a nested pass over the same list (the pictures below) uses the outer one's.
class PassMasks {
public:
    explicit PassMasks(const std::vector<Annotation> &list) : list_(list), outer_(current) {
        if (!outer_ || &outer_->list_ != &list)
            current = this;
    }
    ~PassMasks() {
        if (current == this)
            current = outer_;
    }
    PassMasks(const PassMasks &) = delete;
    PassMasks &operator=(const PassMasks &) = delete;

    // The index of `list` for the pass drawing it; a drawing outside any pass indexes the list
    // for the one call.
    static const ClipMaskChain::MaskIndex &of(const std::vector<Annotation> &list) {
        if (current && &current->list_ == &list) {
            if (!current->index_)
                current->index_.emplace(list);
            return *current->index_;
        }
        thread_local std::optional<ClipMaskChain::MaskIndex> alone;
        alone.reset();
        return alone.emplace(list);
    }

private:
    static thread_local PassMasks *current;
    const std::vector<Annotation> &list_;
    PassMasks *outer_;
    std::optional<ClipMaskChain::MaskIndex> index_;
};
thread_local PassMasks *PassMasks::current = nullptr;

QColor qcolor(const Color &c) {
    return QColor::fromRgbF(
        float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)),
        float(std::clamp(c.blue, 0.0, 1.0)), float(std::clamp(c.alpha, 0.0, 1.0)));
}

bool isSpotlight(const Annotation &a) {
    return a.tool == Tool::spotlight;
}

bool isVisibleSpotlight(const Annotation &a) {
    return a.tool == Tool::spotlight && a.opacity > 0.001;
}

} // namespace

CanvasRenderer::CanvasRenderer(const CanvasDocument &document, const CanvasViewState &view,
                               RenderCaches &caches, const PainterSet &painters)
    : doc_(document), view_(view), caches_(caches), painters_(painters),
      below_(document, view, caches.belowImages, caches.cardImages, caches.sharedImages,
             BelowImages::Passes{
                 [this](QPainter &p, const QRectF &rect) { drawBackgroundFill(p, rect); },
                 [this](QPainter &p, std::size_t index) { drawIndex(p, index); },
                 [this] { return options_.isExporting; },
                 [this](QPainter &p) { drawFramedBackdrop(p); }}) {}

QRectF CanvasRenderer::documentRect() const {
    return QRectF(QPointF(0, 0), doc_.image().pointSize);
}

// --- Draw entry

void CanvasRenderer::draw(QPainter &p, const Options &options) {
    options_ = options;
    layout_ = doc_.layout();
    const QRectF canvas(QPointF(0, 0), layout_.canvas);
    const QRectF bounds = options.viewBounds.isEmpty() ? canvas : options.viewBounds;
    passGate(p, 0);
    if (!options.isExporting)
        fillAroundCanvas(p, bounds, canvas);
    drawComposite(p, canvas, options);
    passGate(p, DrawOrderGate::lastSlot);
    // Knockout layers are kept from one step of a drag to the next only (a band's owner ends
    // the pass once every band is done).
    if (options.gate && !options.band)
        caches_.knockoutLayers.endPass();
    else if (!options.gate)
        caches_.knockoutLayers.clear();
    if (!options.isExporting) {
        const double m = std::max(options.magnification, 0.05);
        p.save();
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1 / m));
        p.setBrush(Qt::NoBrush);
        const double o = 0.5 / m;
        p.drawRect(canvas.adjusted(-o, -o, o, o));
        p.restore();
    }
    // Editing decorations (typed text, marquee, snap guides) come with the interaction side.
}

void CanvasRenderer::fillAroundCanvas(QPainter &p, const QRectF &bounds, const QRectF &canvas) {
    const QColor dark = QColor::fromRgbF(0.0902f, 0.0902f, 0.098f, 1);
    const CanvasFraming &f = doc_.framing;
    const QTransform t = p.transform();
    // An opaque solid background covers every device pixel wholly inside the canvas, so the
    // view's own colour is filled around those only: one full-size fill less per frame.
    const bool opaqueCanvas = f.bgKind == BGKind::solid && f.bgColor.alpha >= 1 &&
                              !view_.overlayExportMode && t.type() <= QTransform::TxScale;
    const QRectF device = t.mapRect(canvas);
    if (!opaqueCanvas || !std::isfinite(device.width()) || !std::isfinite(device.height()) ||
        std::abs(device.width()) > 1e6 || std::abs(device.height()) > 1e6) {
        p.fillRect(bounds, dark);
        return;
    }
    const QRect inner(
        QPoint(int(std::ceil(device.left())), int(std::ceil(device.top()))),
        QPoint(int(std::floor(device.right())) - 1, int(std::floor(device.bottom())) - 1));
    if (inner.isEmpty()) {
        p.fillRect(bounds, dark);
        return;
    }
    const QRectF area = t.mapRect(bounds);
    p.save();
    p.resetTransform();
    p.setClipRegion(QRegion(area.toAlignedRect()).subtracted(QRegion(inner)), Qt::IntersectClip);
    p.fillRect(area, dark);
    p.restore();
}

void CanvasRenderer::drawComposite(QPainter &p, const QRectF &rect, const Options &options) {
    options_ = options;
    layout_ = doc_.layout();
    content_ = doc_.effectiveContentRect();
    const auto cardIndex = [&] {
        return std::size_t(std::clamp<std::int64_t>(doc_.framing.cardLayerIndex, 0,
                                                    std::int64_t(doc_.annotations().size())));
    };
    if (view_.overlayExportMode) {
        drawAnnotations(p, 0, cardIndex(), false);
        drawFront(p, cardIndex(), rect);
        return;
    }
    // Opaque movie frames hide what lies below them: the steps under them are drawn only where
    // they can still show.
    cover_ = movieCover(p);
    // Flat colours and the checker are the same pixels under any clip; a scaled picture is drawn
    // the same only along the runs of its rows from where they start.
    const bool fill = wantsBackgroundFill();
    if (fill)
        drawUncovered(p, 0,
                      doc_.framing.bgKind == BGKind::solid ? Narrowing::pixels : Narrowing::none,
                      rect, [&] { drawBackgroundFill(p, rect); });
    if (view_.videoTransparencyChecker && !fill && !options_.isExporting)
        drawUncovered(p, 0, Narrowing::pixels, rect,
                      [&] { PaintHelpers::drawDeviceAlignedChecker(p, rect, 10, 0.85, 0.62); });
    drawAnnotations(p, 0, cardIndex(), false);
    passGate(p, DrawOrderGate::cardSlot(cardIndex()));
    // A turned card's antialiased edges come out differently under a narrower clip.
    if (CardBody::drawsPlainPicture(doc_) && !TiltedCard::wanted(doc_.framing) &&
        doc_.framing.bgRotation == 0)
        drawUncovered(p, cardIndex(), Narrowing::rowRuns, layout_.image, [&] { drawCard(p); });
    else
        drawUncovered(p, cardIndex(), Narrowing::none, {}, [&] { drawCard(p); });
    drawFront(p, cardIndex(), rect);
    cover_.reset();
}

void CanvasRenderer::passGate(QPainter &p, std::int64_t slot) {
    if (options_.gate)
        options_.gate->before(p, slot, true);
}

FillRasterCache *CanvasRenderer::keptFills() {
    if (options_.isExporting || clipPaths_ > 0)
        return nullptr;
    caches_.fills.setRevision(doc_.editRevision());
    return &caches_.fills;
}

void CanvasRenderer::prepare(const Options &options) {
    options_ = options;
    layout_ = doc_.layout();
    content_ = doc_.effectiveContentRect();
}

void CanvasRenderer::drawBackdrop(QPainter &p, bool background, bool card) {
    if (background && wantsBackgroundFill())
        drawBackgroundFill(p, QRectF(QPointF(0, 0), layout_.canvas));
    if (card)
        drawCard(p);
}

bool CanvasRenderer::wantsBackgroundFill() const {
    const CanvasFraming &f = doc_.framing;
    return f.bgKind != BGKind::none || doc_.hasFraming() || doc_.image().isBlankCanvas ||
           f.bgOpacity < 0.999;
}

std::optional<std::size_t> CanvasRenderer::lastSpotlight(std::size_t from) const {
    const auto &list = doc_.annotations();
    for (std::size_t k = list.size(); k-- > from;)
        if (isVisibleSpotlight(list[k]) && visibleAt(list[k], doc_.videoTime))
            return k;
    return std::nullopt;
}

std::optional<std::size_t> CanvasRenderer::canvasSplit() const {
    if (!view_.gpuFrontSplit || gpuOverlayPass_ || options_.isExporting)
        return std::nullopt;
    return std::size_t(std::max<std::int64_t>(*view_.gpuFrontSplit, 0));
}

void CanvasRenderer::drawFront(QPainter &p, std::size_t from, const QRectF &rect) {
    const auto &list = doc_.annotations();
    const std::optional<std::size_t> last = lastSpotlight(from);
    // Under GPU playback a spotlight at or above the split has its veil drawn by the overlay
    // holding it: drawn here as well, it would darken the canvas twice.
    const std::optional<std::size_t> split = canvasSplit();
    const bool veil = !split || !last || *last < *split;
    if (last) {
        drawAnnotations(p, from, *last, false);
        if (veil)
            drawVeil(p, rect);
        drawAnnotations(p, *last, list.size(), true);
    } else {
        drawVeil(p, rect);
        drawAnnotations(p, from, list.size(), true);
    }
}

void CanvasRenderer::drawVeil(QPainter &p, const QRectF &rect) {
    // A selection export holes the veil with the exported spotlights only; a spotlight being
    // dragged out is a hole before the pointer is released.
    const SpotlightVeil::Scope scope{view_.exportOnlyIndices ? &*view_.exportOnlyIndices : nullptr,
                                     view_.current ? &*view_.current : nullptr};
    const bool any = std::any_of(doc_.annotations().begin(), doc_.annotations().end(),
                                 [](const Annotation &a) { return isVisibleSpotlight(a); }) ||
                     (scope.current && isVisibleSpotlight(*scope.current));
    if (!any)
        return;
    if (!painters_.spotlightVeil) {
        noteSkippedFamily(PaintFamily::spotlightVeil);
        return;
    }
    p.save();
    painters_.spotlightVeil(p, rect, doc_, scope);
    p.restore();
}

// --- Background and card

void CanvasRenderer::drawBackgroundFill(QPainter &p, const QRectF &rect) {
    const CanvasFraming &f = doc_.framing;
    bool brighten = false;
    switch (f.bgKind) {
    case BGKind::gradient:
        MeshGradients::draw(p, f.bgMeshSpec ? *f.bgMeshSpec : MeshGradients::spec(f.bgGradient),
                            rect);
        brighten = true;
        break;
    case BGKind::solid:
        p.fillRect(rect, qcolor(f.bgColor));
        brighten = true;
        break;
    case BGKind::wallpaper:
    case BGKind::blurred:
        // The picture carries its own brightness; without one the colour stands in.
        if (const auto picture = [&] {
                const std::lock_guard lock(caches_.sharedImages);
                return caches_.cardImages.backgroundImage(doc_);
            }())
            PaintHelpers::drawAspectFill(p, *picture, rect);
        else
            p.fillRect(rect, qcolor(f.bgColor));
        break;
    case BGKind::linearGradient:
        LinearGradients::draw(p,
                              f.bgLinearStops.size() >= 2
                                  ? GradientSpec{f.bgLinearStops}
                                  : LinearGradients::spec(f.bgLinearGradient),
                              rect, f.bgLinearAngle);
        brighten = true;
        break;
    case BGKind::none:
    case BGKind::transparent:
        // Exports stay transparent; on screen a dark checkerboard shows the transparency.
        if (!options_.isExporting)
            PaintHelpers::drawDeviceAlignedChecker(p, rect, 10, 0.3, 0.22);
        break;
    }
    if (brighten)
        PaintHelpers::applyBrightnessOverlay(p, f.bgBrightness, rect);
}

void CanvasRenderer::drawCard(QPainter &p) {
    const std::lock_guard lock(caches_.sharedImages);
    const CanvasFraming &f = doc_.framing;
    if (TiltedCard::wanted(f) &&
        TiltedCard::draw3DCard(
            p,
            TiltedCard::Context{doc_, view_, layout_,
                                [this](QPainter &q, bool shadow) { drawCardBody(q, shadow); },
                                caches_.cachedBodyCG, options_.isExporting, options_.backingScale,
                                options_.magnification, view_.videoBaseGap, &caches_.deviceMockup,
                                [this] { return caches_.cardImages.effectiveImage(doc_, view_); }}))
        return;
    if (f.bgRotation != 0) {
        const QPointF c = layout_.card.center();
        p.save();
        p.translate(c);
        p.rotate(f.bgRotation * 180 / M_PI);
        p.translate(-c);
        drawCardBody(p);
        p.restore();
    } else {
        drawCardBody(p);
    }
}

void CanvasRenderer::drawCardBody(QPainter &p, bool drawShadow) {
    CardBody::Context c{doc_,
                        view_,
                        layout_,
                        caches_.cardImages,
                        caches_.cardShadows,
                        options_.isExporting,
                        view_.videoBaseGap};
    if (options_.measuring)
        c.shadowScaleFloor = 0.25;
    CardBody::drawCardBody(p, c, drawShadow);
}

// --- Annotation passes

bool CanvasRenderer::visibleAt(const Annotation &a, std::optional<double> t) {
    if (!t)
        return true;
    return *t >= a.animTIn - 0.000001 && (a.animTOut < 0 || *t <= a.animTOut + 0.000001) &&
           !a.timelineHidden;
}

std::size_t CanvasRenderer::stepStart(const std::vector<Annotation> &list, std::size_t index) {
    std::size_t j = std::min(index, list.empty() ? 0 : list.size() - 1);
    while (j > 0 && list[j].knockout && !isSpotlight(list[j]))
        --j;
    return j;
}

bool CanvasRenderer::isKnockoutMember(std::size_t j) const {
    const Annotation &a = doc_.annotations()[j];
    return a.knockout && !isSpotlight(a) && visibleAt(a, doc_.videoTime);
}

void CanvasRenderer::drawAnnotations(QPainter &p, std::size_t lower, std::size_t upper,
                                     bool includeInProgress) {
    const auto &list = doc_.annotations();
    const PassMasks masks(list);
    std::size_t e = std::min(list.size(), upper);
    if (const std::optional<std::size_t> split = canvasSplit()) {
        // The canvas's own pass stops where the overlays begin; the top overlay draws what is
        // in progress, over the movies.
        e = std::min(e, *split);
        includeInProgress = false;
    }
    std::size_t i = lower;
    if (i >= e && !includeInProgress)
        return;
    p.save();
    const QRectF clip = annotationClip();
    p.setClipRect(clip, Qt::IntersectClip);
    const double s = layout_.contentScale;
    const QPointF offset = documentOffset();
    p.translate(offset);
    p.scale(s, s);
    // Areas being repainted, in document points. At a video time annotations draw where their
    // keyframes put them, not where they are stored: nothing is skipped then.
    std::vector<QRectF> repaint;
    if (!options_.isExporting && !doc_.videoTime && s > 0)
        for (const QRectF &area : options_.repaintAreas)
            repaint.emplace_back((area.topLeft() - offset) / s, area.size() / s);
    // Reaches are looked up by shared entry: an unchanged annotation's is not worked out again.
    const SharedAnnotations shared =
        repaint.empty() && !options_.gate ? SharedAnnotations() : doc_.sharedAnnotations();
    const auto reaches = [&](std::size_t k) {
        return repaint.empty() || reachesRepaint(shared.entries()[k], repaint);
    };
    // A gate narrows the areas as the pass climbs the list: below an annotation whose picture
    // it keeps, the steps are not drawn again there.
    bool entering = true;
    const auto gate = [&](std::size_t k) {
        if (!options_.gate)
            return;
        const std::vector<QRectF> *areas =
            options_.gate->before(p, DrawOrderGate::annotationSlot(k), entering);
        entering = false;
        if (!areas || options_.isExporting || doc_.videoTime || !(s > 0))
            return;
        repaint.clear();
        for (const QRectF &area : *areas)
            repaint.emplace_back((area.topLeft() - offset) / s, area.size() / s);
        if (repaint.empty()) // nothing left to draw in: no area meets a reach
            repaint.emplace_back(QPointF(-1e9, -1e9), QSizeF(0, 0));
    };
    while (i < e) {
        gate(i);
        if (i + 1 < e && !isSpotlight(list[i]) && isKnockoutMember(i + 1) &&
            PaintHelpers::rasterDevice(p)) {
            std::size_t next = i + 1;
            // The knockouts only erase the base's pixels: the group reaches where the base does.
            if (reaches(i) && !(cover_ && coveredStep(p, i))) {
                drawKnockoutGroup(p, i, e, next, repaint);
            } else {
                while (next < e && isKnockoutMember(next))
                    ++next;
            }
            i = next;
            continue;
        }
        if (reaches(i) && !(cover_ && coveredStep(p, i)))
            drawIndex(p, i);
        ++i;
    }
    if (includeInProgress && view_.current && !isSpotlight(*view_.current)) {
        const Annotation &c = *view_.current;
        const double extent =
            std::max(std::abs(c.end.x() - c.start.x()), std::abs(c.end.y() - c.start.y()));
        if (!(c.tool == Tool::callout && extent <= 3))
            drawAnnotation(p, c, documentRect(), std::nullopt);
    }
    // The leader being built click by click is not part of an export.
    if (includeInProgress && !options_.isExporting && view_.buildingLeader)
        LinePainter::drawLeaderInProgress(p, *view_.buildingLeader);
    p.restore();
}

bool CanvasRenderer::reachesRepaint(const SharedAnnotations::Entry &entry,
                                    const std::vector<QRectF> &documentAreas) const {
    const std::optional<QRectF> &reach = caches_.reaches.of(entry);
    if (!reach)
        return true;
    // A hair of slack for antialiased edges the reach rounds away.
    const QRectF grown = reach->adjusted(-1, -1, 1, 1);
    return std::any_of(documentAreas.begin(), documentAreas.end(),
                       [&](const QRectF &area) { return area.intersects(grown); });
}

void CanvasRenderer::drawIndex(QPainter &p, std::size_t index) {
    const std::int64_t idx = std::int64_t(index);
    if (view_.editingSuppressedIndex == idx)
        return;
    if (view_.exportOnlyIndices && !view_.exportOnlyIndices->count(idx))
        return;
    const auto &list = doc_.annotations();
    const Annotation &stored = list[index];
    if (isSpotlight(stored))
        return;
    if (doc_.videoTime && !visibleAt(stored, doc_.videoTime))
        return;
    // The mask shape of another annotation shows only through that one's clip.
    if (stored.maskUID != 0 && PassMasks::of(list).clipsAny(stored.maskUID))
        return;
    const std::vector<QPainterPath> clips =
        stored.clipMaskUID != 0 ? ClipMaskChain::chainPaths(stored, PassMasks::of(list))
                                : std::vector<QPainterPath>();
    drawnIndices_.push_back(index);
    p.save();
    ClipMaskChain::apply(p, clips);
    clipPaths_ += int(clips.size());
    if (!doc_.videoTime)
        drawAnnotation(p, stored, documentRect(), idx);
    else
        drawAnnotation(p, shownAt(index), documentRect(), idx);
    clipPaths_ -= int(clips.size());
    p.restore();
}

Annotation CanvasRenderer::shownAt(std::size_t index) const {
    const Annotation &stored = doc_.annotations()[index];
    if (!doc_.videoTime)
        return stored;
    const double t = *doc_.videoTime;
    Annotation value = doc_.liveEditAnim == std::int64_t(index) ? stored : stored.animated(t);
    value.opacity *= stored.fadeFactor(t);
    return value;
}

void CanvasRenderer::drawAnnotation(QPainter &p, const Annotation &a, const QRectF &rect,
                                    std::optional<std::int64_t> index) {
    if (a.halftoneOn && !halftoneStylizing_ && HalftoneStylize::usesHalftoneStylize(a.tool) &&
        drawHalftoned(p, a, rect, index))
        return;
    const std::vector<ShadowSpec> specs = ObjectShadows::resolved(a);
    std::vector<ShadowSpec> outer, inner;
    bool knockout = false;
    for (const ShadowSpec &s : specs) {
        (s.type == ShadowSpec::Kind::inner ? inner : outer).push_back(s);
        knockout = knockout || s.knockout;
    }
    const BodyDrawer body = [&](QPainter &bp, const Annotation &c) {
        drawBody(bp, c, documentRect(), index);
    };
    // A picture below (a lens's source, say) draws at its own scale; its shadows are the ones
    // the canvas pass built, at the canvas's scale, found in the cache rather than built again.
    std::optional<double> shadowScale;
    if (!specs.empty()) {
        if (below_.rendering())
            shadowScale = passShadowScale_;
        else
            passShadowScale_ = ObjectSilhouette::contextScale(&p);
    }
    if (!outer.empty())
        ObjectShadows::draw(p, a, index, outer, ShadowPhase::outer, caches_.objectShadows,
                            doc_.objectShadowRev(), body, shadowScale);
    if (a.tool == Tool::object && (a.outlineWidth > 0.5 || a.outline2Width > 0.5))
        ImageObjectPainter::drawOutline(p, a, index, caches_.objectOutlineDist, body);
    if (!knockout)
        drawBody(p, a, rect, index);
    if (!inner.empty())
        ObjectShadows::draw(p, a, index, inner, ShadowPhase::inner, caches_.objectShadows,
                            doc_.objectShadowRev(), body, shadowScale);
}

void CanvasRenderer::drawFramedBackdrop(QPainter &p) const {
    // A document of the capture and framing alone, drawn by a renderer of its own with no
    // painters: nothing of this document's annotations or caches takes part. Its caches last
    // as long as this renderer, during which the capture and the framing do not change.
    CanvasDocument backdrop(doc_.image());
    backdrop.framing = doc_.framing;
    const CanvasViewState view;
    if (!backdropCaches_)
        backdropCaches_ = std::make_unique<RenderCaches>();
    const PainterSet none;
    CanvasRenderer renderer(backdrop, view, *backdropCaches_, none);
    Options options;
    options.isExporting = true;
    options.measuring = true;
    renderer.drawComposite(p, QRectF(QPointF(0, 0), doc_.layout().canvas), options);
}

BelowSource &CanvasRenderer::belowForExport() {
    options_ = Options{};
    options_.isExporting = true;
    layout_ = doc_.layout();
    content_ = doc_.effectiveContentRect();
    return below_;
}

} // namespace pictavo
