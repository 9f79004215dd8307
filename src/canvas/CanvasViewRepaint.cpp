// How the canvas widget repaints: everything on a plain refresh, only what an edit of
// annotations touched on the style setters' path, and in a paint only the asked-for region.
#include "canvas/CanvasView.h"

#include "canvas/chrome/HandleChromeView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/render/RepaintDamage.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace pictavo {

namespace {

// Selection handles and their knobs stand out of an annotation's box by a few view points.
constexpr int repaintChromeMargin = 12;
// Past this many rectangles a region is repainted as its bounding rectangle's annotations.
constexpr int repaintCullRects = 64;

} // namespace

void CanvasView::refresh() {
    shown_.reset();
    update();
    if (chrome_)
        chrome_->update();
}

CanvasView::ShownDocument CanvasView::shownNow() const {
    return {document_.sharedAnnotations(), document_.framing, document_.counterStartNumbers,
            document_.counterPositionOrder, document_.effectiveContentRect(), canvasToWidget(),
            document_.videoTime};
}

void CanvasView::refreshEditedAnnotations() {
    ShownDocument now = shownNow();
    std::optional<std::vector<QRectF>> damage;
    if (shown_ && shown_->framing == now.framing &&
        shown_->counterStartNumbers == now.counterStartNumbers &&
        shown_->counterPositionOrder == now.counterPositionOrder &&
        shown_->content == now.content && shown_->toWidget == now.toWidget &&
        shown_->videoTime == now.videoTime && !now.videoTime)
        damage = RepaintDamage::between(shown_->annotations, now.annotations);
    if (!damage) {
        refresh();
        shown_ = std::move(now);
        return;
    }
    shown_ = std::move(now);
    const BGLayout layout = document_.layout();
    const QPointF anchor = layout.documentAnchor(document_.effectiveContentRect());
    const QTransform toWidget = canvasToWidget();
    const int m = repaintChromeMargin;
    for (const QRectF &area : *damage) {
        const QRect widgetArea =
            toWidget
                .mapRect(QRectF(anchor + area.topLeft() * layout.contentScale,
                                area.size() * layout.contentScale))
                .toAlignedRect()
                .adjusted(-m, -m, m, m);
        update(widgetArea);
        if (chrome_)
            chrome_->update(QRect(chrome_->mapFrom(this, widgetArea.topLeft()), widgetArea.size()));
    }
}

void CanvasView::paintEvent(QPaintEvent *event) {
    const double dpr = devicePixelRatioF();
    // Only the area asked for: typing in the text editor repaints the text's area, a style
    // change the areas of the annotations it wrote, not the whole canvas.
    const QRegion region = event->region().intersected(rect());
    const QRect area = region.boundingRect();
    const QSize pixels(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)));
    if (pixels.isEmpty())
        return;
    autoBalance_.update(); // the card draws with what it has until the detection is in
    // One raster pass into the widget's device pixels: the same passes, helpers and pixel
    // operations as an export.
    QImage frame(pixels, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    const double m = sizer_.magnification();
    const QPointF origin = sizer_.canvasOrigin();
    {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.translate(-QPointF(area.topLeft()));
        p.setClipRegion(region);
        p.scale(m, m);
        p.translate(origin);
        CanvasRenderer renderer(document_, view_, caches_, painters_);
        CanvasRenderer::Options options;
        options.magnification = m;
        options.backingScale = dpr;
        options.viewBounds = QRectF(QPointF(area.topLeft()) / m - origin, QSizeF(area.size()) / m);
        if (area != rect() && region.rectCount() <= repaintCullRects)
            for (const QRect &r : region)
                options.repaintAreas.emplace_back(QPointF(r.topLeft()) / m - origin,
                                                  QSizeF(r.size()) / m);
        renderer.draw(p, options);
        text_->drawEditingDecor(p);
    }
    frame.setDevicePixelRatio(dpr);
    QPainter(this).drawImage(QPointF(area.topLeft()), frame);
}

} // namespace pictavo
