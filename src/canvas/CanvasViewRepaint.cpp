// How the canvas widget repaints: everything on a plain refresh, only what an edit of
// annotations touched on the style setters' path, and in a paint only the asked-for region.
#include "canvas/CanvasView.h"

#include "canvas/chrome/HandleChromeView.h"
#include "canvas/chrome/SelectionChrome.h"
#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/render/FrameBlit.h"
#include "platform/PagePopulate.h"
#include "canvas/render/PaintBands.h"
#include "canvas/render/RepaintDamage.h"
#include "imaging/ParallelBands.h"

#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace pictavo {

namespace {

// Selection handles and their knobs stand out of an annotation's box by a few view points.
constexpr int repaintChromeMargin = 12;

// Past this share of the widget a region is drawn as the whole widget: culling against many
// areas and clipping to them cost more than the pixels left out save.
constexpr double repaintWholeShare = 0.5;

// Lines a key re-wrapped below the caret are painted this many device rows at a time, each
// share in a paint of its own once the one before is on screen: a key typed meanwhile then
// waits for one share, not for every line below it.
constexpr int typedTextRowsPerPaint = 96;

// Widget points drawn and kept around an edited annotation's area beyond what its edit asked
// for, the first time its picture below is taken (see EditBackdrop::slackFor).
constexpr int editBackdropSlack = 16;

// The threads a repaint is drawn on at most, and the fewest widget rows worth a thread of
// their own: beyond these, waking another thread and drawing the steps that cross the bands'
// edges once more cost more than the pixels it takes over.
constexpr int maxPaintThreads = 4;
constexpr int minPaintBandRows = 24;

// What each start's steps draw over its area (widget points): the reach of every annotation
// from the start's own up that meets it, within it. Where a reach is not known, nothing: the
// bands are then cut by area there.
std::vector<QRect> editDrawnAreas(const std::vector<EditBackdrop::Start> &starts,
                                  const SharedAnnotations &annotations, PaintReachCache &reaches,
                                  const std::function<QRect(const QRectF &)> &toWidget) {
    std::vector<QRect> drawn;
    const auto &entries = annotations.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<QRectF> &reach = reaches.of(entries[i]);
        if (!reach)
            continue;
        const QRect area = toWidget(*reach);
        for (const EditBackdrop::Start &start : starts)
            if (start.from <= i && start.area.intersects(area))
                drawn.push_back(start.area & area);
    }
    return drawn;
}

// Whether drawing `region` of `widget` is better done as drawing all of it.
bool repaintAsWhole(const QRegion &region, const QRect &widget) {
    long long area = 0;
    for (const QRect &r : region)
        area += (long long)r.width() * r.height();
    return double(area) > repaintWholeShare * double(widget.width()) * double(widget.height());
}

// Whether a selected annotation's chrome may reach beyond editingChromeReach of its box: knobs
// that stand off its outline (curve, text path and anchor handles).
bool chromeStandsOff(const Annotation &shown) {
    return !HitTester::curveDirectionHandleList(shown).empty() ||
           !HitTester::textPathHandleList(shown).empty() ||
           !HitTester::shapeAnchorHandleList(shown).empty();
}

} // namespace

// The chrome is asked first: Qt paints a dirty opaque widget on its own before the translucent
// widgets above it, which then paint it again beneath them; asked for after the chrome, the
// canvas joins the chrome's pass and is painted once.
void CanvasView::refresh() {
    shown_.reset();
    typedTextAfterPaint_ = QRegion(); // drawn with everything
    typedChromeAfterPaint_ = false;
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

void CanvasView::repaintTypedTextAfterPaint(const QRect &area, bool chrome) {
    // Hidden, no paint comes to go after.
    if (!isVisible()) {
        repaintTypedText(area, chrome);
        return;
    }
    typedTextAfterPaint_ += area;
    typedChromeAfterPaint_ = typedChromeAfterPaint_ || chrome;
}

void CanvasView::queueTypedTextAfterPaint() {
    if (typedTextAfterPaint_.isEmpty() || typedTextAfterPaintQueued_)
        return;
    typedTextAfterPaintQueued_ = true;
    // A timer fires once the paint under way has been put on screen (the window shows its
    // painted area before the event loop runs on).
    QTimer::singleShot(0, this, [this] {
        typedTextAfterPaintQueued_ = false;
        // The top rows first; the paint they ask for queues the rest. What lies outside the
        // widget is never painted, and would hold the rest back.
        const QRegion held = typedTextAfterPaint_ & rect();
        const QRect all = held.boundingRect();
        const int rows = std::max(1, int(std::ceil(typedTextRowsPerPaint / devicePixelRatioF())));
        const QRegion share = held & QRect(all.left(), all.top(), all.width(), rows);
        typedTextAfterPaint_ = held - share;
        const bool chrome = typedChromeAfterPaint_;
        if (typedTextAfterPaint_.isEmpty())
            typedChromeAfterPaint_ = false;
        for (const QRect &r : share)
            repaintTypedText(r, chrome);
    });
}

void CanvasView::repaintEditingChrome(const QRectF &was, const QRectF &is, double later) {
    // The chrome lies along the box's edges: out of it by its reach, into it by the inner
    // halves of its handles. A box grown by a line or a letter keeps most of its inside.
    const int out = int(std::ceil(SelectionChrome::editingChromeReach));
    const int in = int(std::floor(SelectionChrome::editingChromeInset));
    QRegion ring;
    for (const QRectF &box : {was, is}) {
        const QRect r = documentToWidget(box).toAlignedRect();
        ring += QRegion(r.adjusted(-out, -out, out, out)) - QRegion(r.adjusted(in, in, -in, -in));
    }
    QRegion now = ring;
    if (std::isfinite(later)) {
        const QRectF above =
            documentToWidget(QRectF(is.left(), is.top(), is.width(), later - is.top()));
        const int split = int(std::ceil(above.bottom()));
        now &= QRect(ring.boundingRect().left(), ring.boundingRect().top(),
                     ring.boundingRect().width(), split - ring.boundingRect().top());
    }
    for (const QRect &r : now)
        repaintTypedText(r, true);
    for (const QRect &r : ring - now)
        repaintTypedTextAfterPaint(r, true);
}

void CanvasView::repaintArea(const QRect &area) {
    backdrop_.forget(area);
    repaintTypedText(area, true);
}

void CanvasView::repaintTypedText(const QRect &area, bool chrome) {
    if (chrome && chrome_) {
        chrome_->forgetPicture();
        // Over this widget the overlay repaints with it, in its pass; a repaint of the overlay
        // too would take a second pass that blends this widget below it again. Through the
        // screen where a host laid the chrome over a widget of its own.
        if (chrome_->parentWidget() != this)
            chrome_->update(
                QRect(chrome_->mapFromGlobal(mapToGlobal(area.topLeft())), area.size()));
    }
    update(area);
}

bool CanvasView::ShownDocument::sameView(const ShownDocument &other) const {
    return framing == other.framing && counterStartNumbers == other.counterStartNumbers &&
           counterPositionOrder == other.counterPositionOrder && content == other.content &&
           toWidget == other.toWidget && videoTime == other.videoTime;
}

CanvasView::ShownDocument CanvasView::shownNow() const {
    std::optional<QRectF> groupFrame;
    if (document_.selection().size() > 1)
        groupFrame = pointer_.hitTester().groupResizeRect();
    return {document_.sharedAnnotations(),
            document_.framing,
            document_.counterStartNumbers,
            document_.counterPositionOrder,
            document_.effectiveContentRect(),
            canvasToWidget(),
            document_.videoTime,
            groupFrame};
}

void CanvasView::refreshEditedAnnotations() {
    ShownDocument now = shownNow();
    std::optional<std::vector<RepaintDamage::Area>> damage;
    // A group frame that moved (a text's size spans it anew) is drawn again with everything.
    if (shown_ && shown_->sameView(now) && !now.videoTime && shown_->groupFrame == now.groupFrame)
        damage = RepaintDamage::between(shown_->annotations, now.annotations, caches_.reaches);
    caches_.reaches.keepOnly(shown_ ? shown_->annotations : SharedAnnotations(), now.annotations);
    const auto &selection = document_.selection();
    if (damage)
        for (const RepaintDamage::Area &area : *damage)
            if (selection.count(std::int64_t(area.index)) &&
                chromeStandsOff(document_.displayAnnotation(std::int64_t(area.index)))) {
                damage.reset();
                break;
            }
    if (!damage) {
        refresh();
        shown_ = std::move(now);
        return;
    }
    shown_ = std::move(now);
    for (const RepaintDamage::Area &area : *damage) {
        // The knob of a lone selected annotation stands above its box and moves with it (a
        // selection of several has one knob, on its group frame, which held still).
        const int m = selection.size() == 1 && selection.count(std::int64_t(area.index))
                          ? int(std::ceil(SelectionChrome::editingChromeReach))
                          : repaintChromeMargin;
        const QRect widgetArea = documentToWidget(area.rect).toAlignedRect().adjusted(-m, -m, m, m);
        editStarts_.push_back(
            {widgetArea, CanvasRenderer::stepStart(document_.annotations(), area.index)});
        repaintArea(widgetArea);
    }
}
void CanvasView::refreshRetimedAnnotation(std::size_t index, const Annotation &before) {
    if (!document_.videoTime) {
        refreshEditedAnnotations();
        return;
    }
    const auto &list = document_.annotations();
    const auto &selection = document_.selection();
    const bool selected = selection.count(std::int64_t(index)) > 0;
    std::optional<std::vector<QRectF>> areas;
    // Under GPU playback the movies and what lies over them are drawn elsewhere.
    if (!view_.gpuFrontSplit && view_.gpuClipIndices.empty())
        areas = RepaintDamage::retimed(list, index, before, *document_.videoTime,
                                       document_.liveEditAnim == std::int64_t(index));
    // A selected annotation's chrome stays within editingChromeReach of its box, unless a
    // group frame spans the selection or knobs stand off its outline (curve, path and anchor
    // handles).
    if (areas && selected &&
        (selection.size() > 1 || chromeStandsOff(document_.displayAnnotation(std::int64_t(index)))))
        areas.reset();
    if (!areas) {
        refresh();
        return;
    }
    const int m =
        selected ? int(std::ceil(SelectionChrome::editingChromeReach)) : repaintChromeMargin;
    // One rectangle over both: asked for as a region of several, the antialiased edges over
    // them came out a unit off what a whole paint draws.
    QRect both;
    for (const QRectF &area : *areas)
        both |= documentToWidget(area).toAlignedRect().adjusted(-m, -m, m, m);
    if (!both.isEmpty())
        repaintArea(both);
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

int CanvasView::paintThreads() const {
    return paintThreads_ > 0 ? paintThreads_
                             : std::clamp(QThread::idealThreadCount(), 1, maxPaintThreads);
}

void CanvasView::setPaintThreads(int threads) {
    paintThreads_ = std::clamp(threads, 0, maxPaintThreads);
}

bool CanvasView::sizeFrame() {
    const double dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pixels.isEmpty())
        return false;
    if (frame_.size() != pixels) {
        frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        backdrop_.clear();
        editBackdrop_.clear();
    }
    return !frame_.isNull();
}

void CanvasView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        makeFirstFrameAhead();
}

void CanvasView::makeFirstFrameAhead() {
    // Only before the first paint: later the paint comes right after the resize that would
    // make the picture (a window dragged larger), with nothing to overlap.
    if (framePainted_ || !isVisible())
        return;
    const QSize before = frame_.size();
    if (sizeFrame() && frame_.size() != before)
        PagePopulate::inBackground(frame_.constBits(), std::size_t(frame_.sizeInBytes()));
}

void CanvasView::paintEvent(QPaintEvent *event) {
    queueTypedTextAfterPaint();
    if (chrome_)
        chrome_->drawnByCanvas(QRegion()); // only what this paint draws of it counts
    const double dpr = devicePixelRatioF();
    const QRegion asked = event->region().intersected(rect());
    QRegion region = asked;
    if (region.isEmpty())
        return;
    // Only the area asked for: typing in the text editor repaints the text's area, a style
    // change the areas of the annotations it wrote, not the whole canvas. The widget's picture
    // is kept between paints, so an area is drawn in place at the same device pixels as a whole
    // paint would draw it, each annotation once, and shown from there.
    const bool whole = repaintAsWhole(region, rect());
    if (whole)
        region = rect();
    if (!sizeFrame())
        return;
    framePainted_ = true;
    QPainter out(this);
    const FrameBlit blit(out, frame_, dpr);
    blit.show(region - drawFrame(region, asked, whole, blit));
}

QRegion CanvasView::drawFrame(QRegion region, const QRegion &asked, bool whole,
                              const FrameBlit &blit) {
    const double dpr = devicePixelRatioF();
    // While text is typed in place the picture under it is kept: a key that changed only the
    // text lays the text over that picture again, drawing nothing else.
    // Under GPU playback the top overlay draws the typed text and the other decorations.
    const bool gpu = view_.gpuFrontSplit.has_value();
    const bool typing = !gpu && text_->drawsTypedText() && TypedTextBackdrop::servesScale(dpr);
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
    // A painter for frame_ in canvas points, clipped to `clip` (widget points).
    const auto beginIn = [dpr, m, origin](QPainter &p, const QRegion &clip) {
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setClipRegion(clip);
        p.scale(m, m);
        p.translate(origin);
    };
    const auto begin = [&](QPainter &p) { beginIn(p, region); };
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
            return {};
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
        const int threads = paintThreads();
        std::vector<QRect> drawn;
        if (threads > 1)
            drawn = editDrawnAreas(editStarts_, document_.sharedAnnotations(), caches_.reaches,
                                   [this](const QRectF &r) {
                                       return documentToWidget(r).toAlignedRect();
                                   });
        pass.emplace(editBackdrop_, frame_, dpr, region, std::move(editStarts_), toCanvas,
                     paintBands(region, threads, minPaintBandRows, drawn));
    }
    editStarts_.clear();
    // The same passes, helpers and pixel operations as an export.
    CanvasRenderer::Options options;
    options.magnification = m;
    options.backingScale = dpr;
    if (pass) {
        // Nothing is drawn over the bands in the picture: text typed in place is not drawn at a
        // scale the pass serves (its own backdrop serves there).
        const QRegion shown =
            drawEditBands(region, asked, *pass, beginIn, toCanvas, options, blit);
        pass->finish();
        return shown;
    }
    { // the painter ends before the picture is kept
        CanvasRenderer renderer(document_, view_, caches_, painters_);
        QPainter p(&frame_);
        begin(p); // the draw starts with an opaque fill of its view bounds
        options.viewBounds = toCanvas(region.boundingRect());
        if (!whole)
            for (const QRect &r : region)
                options.repaintAreas.push_back(toCanvas(r));
        renderer.draw(p, options);
        if (!typing && !gpu)
            text_->drawEditingDecor(p); // typed text at a scale the backdrop does not serve
        annotationsDrawn_ += renderer.annotationsDrawn();
    }
    if (!typing)
        return {};
    backdrop_.keep(frame_, region, dpr);
    backdropShown_ = std::move(now);
    QPainter p(&frame_);
    begin(p);
    text_->drawEditingDecor(p);
    return {};
}

QRegion CanvasView::drawEditBands(const QRegion &region, const QRegion &asked,
                                  EditBackdrop::Pass &pass,
                                  const std::function<void(QPainter &, const QRegion &)> &begin,
                                  const std::function<QRectF(const QRect &)> &toCanvas,
                                  const CanvasRenderer::Options &common, const FrameBlit &blit) {
    const int bands = int(pass.bandCount());
    // The chrome over a band's rows is drawn by the band, as soon as they are shown, instead
    // of by its overlay once every band is done.
    const std::optional<QTransform> chromeTo = chromeOverBands(asked, blit);
    if (chromeTo)
        chromeMouse_ = mouseImagePoint();
    // Made here, so that the bands only read the document's shared entries.
    document_.sharedAnnotations();
    // Each band paints through an image of its own over frame_'s pixels: an image takes one
    // painter at a time, and its bookkeeping is not for several threads.
    uchar *const pixels = frame_.bits();
    std::vector<std::vector<std::size_t>> drawn(static_cast<std::size_t>(bands));
    const auto drawBand = [&](int k) {
        const QRegion clip = region & pass.bandRect(std::size_t(k));
        // An empty clip would be no clip at all; no piece of the pass lies in the band then.
        if (clip.isEmpty())
            return;
        pass.restore(std::size_t(k));
        QImage target(pixels, frame_.width(), frame_.height(), frame_.bytesPerLine(),
                      frame_.format());
        QPainter p(&target);
        begin(p, clip); // the draw starts with an opaque fill of its view bounds
        CanvasRenderer::Options options = common;
        options.viewBounds = toCanvas(clip.boundingRect());
        for (const QRect &r : clip)
            options.repaintAreas.push_back(toCanvas(r));
        options.gate = &pass.gate(std::size_t(k));
        options.band = bands > 1;
        CanvasRenderer renderer(document_, view_, caches_, painters_);
        renderer.draw(p, options);
        p.end();
        drawn[std::size_t(k)] = renderer.drawnIndices();
        // The band's rows are done: shown from here, while the other bands still draw.
        if (blit.fromAnyThread())
            blit.show(clip);
        const QRegion chromeArea = asked & pass.bandRect(std::size_t(k));
        if (chromeTo && !chromeArea.isEmpty())
            blit.paintOver([&](QPainter &q) { chrome_->drawChrome(q, chromeArea, *chromeTo); });
    };
    bandsDrawn_ += bands;
    if (bands == 1) {
        drawBand(0);
    } else {
        // On Qt's own pool: drawn from there, its raster engine blends large fills in place
        // instead of handing them to the pool and waiting. No band waits on that pool while
        // holding what another band needs (the card's images): Qt's blends do not go there
        // from its own threads, and a split inside a band works through its parts itself.
        imaging::forEachPieceInGlobalPool(bands, drawBand);
        caches_.knockoutLayers.endPass();
    }
    if (chromeTo) {
        QRegion chromeDrawn;
        for (int k = 0; k < bands; ++k)
            chromeDrawn |= asked & pass.bandRect(std::size_t(k));
        chrome_->drawnByCanvas(chromeDrawn);
        chromeMouse_.reset();
    }
    // An annotation across several bands is drawn in each of them, but counts as drawn once.
    std::map<std::size_t, std::int64_t> times;
    for (const std::vector<std::size_t> &band : drawn) {
        std::map<std::size_t, std::int64_t> here;
        for (std::size_t index : band)
            ++here[index];
        for (const auto &[index, n] : here)
            times[index] = std::max(times[index], n);
    }
    for (const auto &[index, n] : times)
        annotationsDrawn_ += n;
    return blit.fromAnyThread() ? region : QRegion();
}

} // namespace pictavo
