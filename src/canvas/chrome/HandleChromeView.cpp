#include "canvas/chrome/HandleChromeView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <utility>

namespace pictavo {

namespace {

// Past this share of the chrome's area a paint draws the chrome's picture anew rather than
// the asked-for part alone.
constexpr double pictureShare = 0.5;

bool smallPart(const QRegion &asked, const QRect &area) {
    long long pixels = 0;
    for (const QRect &r : asked.intersected(area))
        pixels += (long long)r.width() * r.height();
    return double(pixels) < pictureShare * double(area.width()) * double(area.height());
}

} // namespace

HandleChromeView::HandleChromeView(QWidget *parent, Scene scene)
    : QWidget(parent), scene_(std::move(scene)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

QTransform HandleChromeView::canvasToOverlay() const {
    // Three canvas points carried through the screen fix the whole mapping, scroll offset and
    // magnification included.
    const QTransform toWidget = scene_.canvasToWidget();
    const auto here = [&](QPointF c) {
        return mapFromGlobal(scene_.canvas->mapToGlobal(toWidget.map(c)));
    };
    const QPointF p0 = here({0, 0}), p1 = here({1, 0}), p2 = here({0, 1});
    return QTransform(p1.x() - p0.x(), p1.y() - p0.y(), p2.x() - p0.x(), p2.y() - p0.y(), p0.x(),
                      p0.y());
}

void HandleChromeView::drawChrome(QPainter &p, const QRegion &area) const {
    if (!scene_.canvas || !scene_.canvasToWidget || !scene_.draw)
        return;
    drawChrome(p, area, canvasToOverlay());
}

void HandleChromeView::drawChrome(QPainter &p, const QRegion &area,
                                  const QTransform &toOverlay) const {
    if (!scene_.canvas || !scene_.canvasToWidget || !scene_.draw)
        return;
    p.save();
    // The chrome reads the clip back and draws only what can reach it.
    if (area.isEmpty())
        p.setClipRect(rect());
    else
        p.setClipRegion(area.intersected(rect()));
    p.setTransform(toOverlay, true);
    scene_.draw(p);
    p.restore();
}

bool HandleChromeView::drawsAnew() const {
    return !(scene_.canvas && scene_.stillArea && scene_.stillArea());
}

void HandleChromeView::drawnByCanvas(const QRegion &area) {
    drawnByCanvas_ = area;
    // Queued behind the pass that paints this overlay next.
    if (!area.isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { drawnByCanvas_ = QRegion(); }, Qt::QueuedConnection);
}

std::optional<QRect> HandleChromeView::stillOverlayArea() const {
    const std::optional<QRect> still =
        scene_.canvas && scene_.stillArea ? scene_.stillArea() : std::optional<QRect>();
    if (!still)
        return std::nullopt;
    return QRect(mapFromGlobal(scene_.canvas->mapToGlobal(still->topLeft())), still->size())
        .intersected(rect());
}

bool HandleChromeView::pictureShows(const QRect &area, const QTransform &transform,
                                    double dpr) const {
    return !picture_.isNull() && area == pictureArea_ && transform == pictureTransform_ &&
           picture_.devicePixelRatio() == dpr;
}

bool HandleChromeView::makePicture(const QRect &area, const QTransform &transform, double dpr) {
    picture_ = QImage(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    if (picture_.isNull())
        return false;
    picture_.setDevicePixelRatio(dpr);
    picture_.fill(Qt::transparent);
    QPainter q(&picture_);
    q.translate(-area.topLeft());
    drawChrome(q);
    pictureArea_ = area;
    pictureTransform_ = transform;
    return true;
}

void HandleChromeView::queuePicture() {
    if (pictureQueued_)
        return;
    pictureQueued_ = true;
    // Once the paint under way is on screen: the chrome's picture for the paints that follow.
    QTimer::singleShot(0, this, [this] {
        pictureQueued_ = false;
        const std::optional<QRect> area = stillOverlayArea();
        const double dpr = devicePixelRatioF();
        if (!area || area->isEmpty() || dpr <= 0)
            return;
        const QTransform transform = canvasToOverlay();
        if (!pictureShows(*area, transform, dpr))
            makePicture(*area, transform, dpr);
    });
}

void HandleChromeView::paintEvent(QPaintEvent *event) {
    const QRegion drawn = std::exchange(drawnByCanvas_, QRegion());
    if (!drawn.isEmpty() && (event->region() - drawn).isEmpty()) {
        picture_ = QImage();
        ++leftToCanvas_;
        return;
    }
    QPainter p(this);
    // The area in this overlay's points: the chrome drawn into a picture of it once, shown
    // from there until it changes.
    const std::optional<QRect> area = stillOverlayArea();
    if (!area) {
        picture_ = QImage();
        drawChrome(p, event->region());
        return;
    }
    const QTransform transform = canvasToOverlay();
    // The picture at the device's pixels, shown one to one (a render into another device may
    // have more pixels per point than the screen).
    const QTransform device = p.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() ||
        !(device.m11() > 0)) {
        picture_ = QImage();
        drawChrome(p, event->region());
        return;
    }
    const double dpr = device.m11();
    if (area->isEmpty())
        return;
    if (pictureShows(*area, transform, dpr)) {
        ++reuses_;
    } else if (smallPart(event->region(), *area) && dpr == devicePixelRatioF()) {
        // Asked for a small part of a chrome that changed (the box grew with a key), the part
        // is drawn alone, and the picture of it all made once that part is on screen.
        picture_ = QImage();
        drawChrome(p, event->region());
        queuePicture();
        return;
    } else if (!makePicture(*area, transform, dpr)) {
        return drawChrome(p);
    }
    p.drawImage(area->topLeft(), picture_);
}

} // namespace pictavo
