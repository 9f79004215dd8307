// How the canvas widget repaints: everything on a plain refresh, only what an edit of
// annotations touched on the style setters' path, and in a paint only the asked-for region.
#include "canvas/CanvasView.h"

#include "canvas/chrome/HandleChromeView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/render/RepaintDamage.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// Selection handles and their knobs stand out of an annotation's box by a few view points.
constexpr int repaintChromeMargin = 12;

// Past this share of the widget a region is drawn as the whole widget: culling against many
// areas and clipping to them cost more than the pixels left out save.
constexpr double repaintWholeShare = 0.5;

// Widget points drawn and kept around an edited annotation's area beyond what its edit asked
// for, the first time its picture below is taken (see EditBackdrop::slackFor).
constexpr int editBackdropSlack = 16;

// Whether drawing `region` of `widget` is better done as drawing all of it.
bool repaintAsWhole(const QRegion &region, const QRect &widget) {
    long long area = 0;
    for (const QRect &r : region)
        area += (long long)r.width() * r.height();
    return double(area) > repaintWholeShare * double(widget.width()) * double(widget.height());
}

} // namespace

// The chrome is asked first: Qt paints a dirty opaque widget on its own before the translucent
// widgets above it, which then paint it again beneath them; asked for after the chrome, the
// canvas joins the chrome's pass and is painted once.
void CanvasView::refresh() {
    shown_.reset();
    backdrop_.forget(rect());
    editBackdrop_.clear();
    editBackdropShown_.reset();
    editStarts_.clear();
    caches_.knockoutLayers.clear();
    if (chrome_) {
        chrome_->forgetPicture();
        chrome_->update();
    }
    update();
}

void CanvasView::repaintArea(const QRect &area) {
    backdrop_.forget(area);
    repaintTypedText(area, true);
}

void CanvasView::repaintTypedText(const QRect &area, bool chrome) {
    if (chrome && chrome_) {
        chrome_->forgetPicture();
        chrome_->update(QRect(chrome_->mapFrom(this, area.topLeft()), area.size()));
    }
    update(area);
}

bool CanvasView::ShownDocument::sameView(const ShownDocument &other) const {
    return framing == other.framing && counterStartNumbers == other.counterStartNumbers &&
           counterPositionOrder == other.counterPositionOrder && content == other.content &&
           toWidget == other.toWidget && videoTime == other.videoTime;
}

CanvasView::ShownDocument CanvasView::shownNow() const {
    return {document_.sharedAnnotations(),
            document_.framing,
            document_.counterStartNumbers,
            document_.counterPositionOrder,
            document_.effectiveContentRect(),
            canvasToWidget(),
            document_.videoTime};
}

void CanvasView::refreshEditedAnnotations() {
    ShownDocument now = shownNow();
    std::optional<std::vector<RepaintDamage::Area>> damage;
    if (shown_ && shown_->sameView(now) && !now.videoTime)
        damage = RepaintDamage::between(shown_->annotations, now.annotations, caches_.reaches);
    caches_.reaches.keepOnly(shown_ ? shown_->annotations : SharedAnnotations(), now.annotations);
    if (!damage) {
        refresh();
        shown_ = std::move(now);
        return;
    }
    shown_ = std::move(now);
    const int m = repaintChromeMargin;
    for (const RepaintDamage::Area &area : *damage) {
        const QRect widgetArea = documentToWidget(area.rect).toAlignedRect().adjusted(-m, -m, m, m);
        editStarts_.push_back(
            {widgetArea, CanvasRenderer::stepStart(document_.annotations(), area.index)});
        repaintArea(widgetArea);
    }
}

bool CanvasView::servesEditBackdrop(double dpr) const {
    const CanvasViewState &v = view_;
    if (!TypedTextBackdrop::servesScale(dpr) || document_.videoTime || v.current ||
        v.editingSuppressedIndex || v.overlayExportMode || v.exportOnlyIndices ||
        v.videoTransparencyChecker || v.videoFrameOverride || !v.videoObjectFrames.empty() ||
        !v.gpuClipIndices.empty() || v.gpuFrontSplit || v.buildingLeader ||
        !v.penPoints.empty() || v.penPreview)
        return false;
    // A spotlight's veil is drawn between annotations; blur boxes, magnifiers and smart-inverts
    // show pictures of what lies elsewhere, which an edit anywhere may change.
    return std::none_of(document_.annotations().begin(), document_.annotations().end(),
                        [](const Annotation &a) {
                            return a.tool == Tool::spotlight || a.tool == Tool::blur ||
                                   a.tool == Tool::magnifier || a.smartInvert.mode != 0;
                        });
}

void CanvasView::forgetChangedBelow(const ShownDocument &now) {
    const bool same = editBackdropShown_ && editBackdropShown_->first.sameView(now) &&
                      editBackdropShown_->second == document_.selection() &&
                      editBackdropShown_->first.annotations.size() == now.annotations.size();
    if (!same) {
        editBackdrop_.clear();
        caches_.knockoutLayers.clear();
        return;
    }
    const int m = repaintChromeMargin;
    const SharedAnnotations &was = editBackdropShown_->first.annotations;
    for (std::size_t i = 0; i < now.annotations.size(); ++i) {
        const auto &before = was.entries()[i];
        const auto &after = now.annotations.entries()[i];
        if (before == after)
            continue;
        for (const SharedAnnotations::Entry *e : {&before, &after}) {
            const std::optional<QRectF> &reach = caches_.reaches.of(*e);
            if (!reach) {
                editBackdrop_.clear();
                return;
            }
            editBackdrop_.forgetBelow(
                documentToWidget(*reach).toAlignedRect().adjusted(-m, -m, m, m), i);
        }
    }
}

void CanvasView::paintEvent(QPaintEvent *event) {
    const double dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    QRegion region = event->region().intersected(rect());
    if (pixels.isEmpty() || region.isEmpty())
        return;
    // Only the area asked for: typing in the text editor repaints the text's area, a style
    // change the areas of the annotations it wrote, not the whole canvas. The widget's picture
    // is kept between paints, so an area is drawn in place at the same device pixels as a whole
    // paint would draw it, each annotation once, and shown from there.
    const bool whole = repaintAsWhole(region, rect());
    if (whole)
        region = rect();
    if (frame_.size() != pixels) {
        frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        backdrop_.clear();
        editBackdrop_.clear();
        if (frame_.isNull())
            return;
    }
    drawFrame(region, whole);
    QPainter out(this);
    out.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : region)
        out.drawImage(QRectF(r), frame_,
                      QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}

void CanvasView::drawFrame(QRegion region, bool whole) {
    const double dpr = devicePixelRatioF();
    // While text is typed in place the picture under it is kept: a key that changed only the
    // text lays the text over that picture again, drawing nothing else.
    const bool typing = text_->drawsTypedText() && TypedTextBackdrop::servesScale(dpr);
    // While the setters keep writing the same annotations, the pictures below them stand in
    // for the steps under them (not while text is typed in place: its own backdrop serves).
    const bool editing = !typing && servesEditBackdrop(dpr);
    if (editing) {
        ShownDocument shown = shownNow();
        forgetChangedBelow(shown);
        editBackdropShown_.emplace(std::move(shown), document_.selection());
        if (!whole)
            region |= editBackdrop_.slackFor(editStarts_, frame_.size(), dpr,
                                             editBackdropSlack) &
                      rect();
    } else {
        editBackdrop_.clear();
        editBackdropShown_.reset();
    }
    const double m = sizer_.magnification();
    const QPointF origin = sizer_.canvasOrigin();
    const auto toCanvas = [m, origin](const QRect &r) {
        return QRectF(QPointF(r.topLeft()) / m - origin, QSizeF(r.size()) / m);
    };
    // The painter for frame_ in canvas points, clipped to the region.
    const auto begin = [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setClipRegion(region);
        p.scale(m, m);
        p.translate(origin);
    };
    std::optional<std::pair<ShownDocument, std::optional<std::int64_t>>> now;
    if (typing) {
        now.emplace(shownNow(), view_.editingSuppressedIndex);
        const bool same = backdropShown_ && backdropShown_->second == now->second &&
                          backdropShown_->first.sameView(now->first) &&
                          backdropShown_->first.annotations == now->first.annotations;
        if (!same)
            backdrop_.forget(rect());
        if (backdrop_.holds(region, frame_.size(), dpr)) {
            backdrop_.restore(frame_, region, dpr);
            QPainter p(&frame_);
            begin(p);
            text_->drawEditingDecor(p);
            return;
        }
    } else {
        backdrop_.clear();
        backdropShown_.reset();
    }
    autoBalance_.update(); // the card draws with what it has until the detection is in
    std::optional<EditBackdrop::Pass> pass;
    if (editing) {
        // The slack drawn around a start belongs to its picture.
        for (EditBackdrop::Start &start : editStarts_)
            start.area = start.area.adjusted(-editBackdropSlack, -editBackdropSlack,
                                             editBackdropSlack, editBackdropSlack);
        pass.emplace(editBackdrop_, frame_, dpr, region, std::move(editStarts_), toCanvas);
    }
    editStarts_.clear();
    // The same passes, helpers and pixel operations as an export.
    CanvasRenderer renderer(document_, view_, caches_, painters_);
    {
        QPainter p(&frame_);
        begin(p); // the draw starts with an opaque fill of its view bounds
        CanvasRenderer::Options options;
        options.magnification = m;
        options.backingScale = dpr;
        const QRect bounds = region.boundingRect();
        options.viewBounds = toCanvas(bounds);
        if (!whole)
            for (const QRect &r : region)
                options.repaintAreas.push_back(toCanvas(r));
        if (pass)
            options.gate = &*pass;
        renderer.draw(p, options);
        if (pass)
            pass->finish();
        if (!typing)
            text_->drawEditingDecor(p); // typed text at a scale the backdrop does not serve
    }
    annotationsDrawn_ += renderer.annotationsDrawn();
    if (!typing)
        return;
    backdrop_.keep(frame_, region, dpr);
    backdropShown_ = std::move(now);
    QPainter p(&frame_);
    begin(p);
    text_->drawEditingDecor(p);
}

} // namespace pictavo
