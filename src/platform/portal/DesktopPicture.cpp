/*
 * Maps the outputs' logical layout to the pixels of one desktop picture and cuts rectangles out of
 * it. currentOutputs lists the screens, layoutOf joins them and picks the scale, and cut uses the
 * resulting bounds to place a rectangle in the picture.
 */
#include "platform/portal/DesktopPicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace pictavo::Portal {

namespace {

// Rounds the edges and not the width, so that outputs which touch still touch when scaled. With k
// = 1.5, an output from 0 with width 1001 ends at 1502, and its neighbour at 1001 starts at 1502
// too.
QRect scaled(const QRect &r, double k) {
    const int left = int(std::lround(r.left() * k)), top = int(std::lround(r.top() * k));
    const int right = int(std::lround((r.left() + r.width()) * k));
    const int bottom = int(std::lround((r.top() + r.height()) * k));
    return {left, top, right - left, bottom - top};
}

// Grabs larger than this are refused: no desktop has so many pixels.
constexpr qint64 kMaxPixels = 256ll * 1024 * 1024;

} // namespace

QRect DesktopLayout::pixelBounds(const Output &output) const {
    return scaled(output.logical, pixelsPerPoint);
}

QRect DesktopLayout::pictureBounds() const {
    return scaled(logicalBounds, pixelsPerPoint);
}

DesktopLayout layoutOf(std::vector<Output> outputs) {
    DesktopLayout layout;
    for (const Output &o : outputs) {
        layout.logicalBounds |= o.logical;
        // The largest finite scale wins, capped at 8: scales 1, 2 and 1.5 give 2. The value starts
        // at 1, so a zero, negative or smaller scale never lowers it.
        if (std::isfinite(o.scale) && o.scale > layout.pixelsPerPoint)
            layout.pixelsPerPoint = std::min(o.scale, 8.0);
    }
    layout.outputs = std::move(outputs);
    return layout;
}

std::vector<Output> currentOutputs() {
    std::vector<Output> out;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return out;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *s : QGuiApplication::screens())
        out.push_back({s->name(), s->geometry(), s->devicePixelRatio(), s == primary});
    return out;
}

QImage cut(const QImage &desktop, const DesktopLayout &layout, const QRect &rect,
           std::string *error) {
    // Widened to 64 bits before the multiplication, so that a huge rectangle cannot overflow and
    // slip under the limit.
    if (rect.isEmpty() || qint64(rect.width()) * rect.height() > kMaxPixels) {
        if (error)
            *error = "no pixels to grab in that rectangle";
        return {};
    }
    const QRect picture = layout.pictureBounds();
    if (desktop.isNull() || picture.isEmpty()) {
        if (error)
            *error = "the desktop picture is empty";
        return {};
    }
    QImage out(rect.size(), QImage::Format_RGB32);
    if (out.isNull()) {
        if (error)
            *error = "out of memory for the grab";
        return {};
    }
    out.fill(Qt::black);
    const QRect inside = rect & picture;
    if (inside.isEmpty())
        return out;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (desktop.size() == picture.size()) {
        // Example: with the picture's bounds starting at -1920,0, a rectangle at -100,50 reads
        // from 1820,50 of the image and lands at 0,0.
        p.drawImage(inside.topLeft() - rect.topLeft(), desktop,
                    inside.translated(-picture.topLeft()));
    } else {
        // The portal's picture at another size than the layout's: mapped proportionally.
        const double sx = double(desktop.width()) / picture.width();
        const double sy = double(desktop.height()) / picture.height();
        // Offsets are taken from the picture's corner before scaling: an image 3840 wide for
        // bounds 1920 wide gives sx = 2, so 100 pixels in reads from 200.
        const QRectF from((inside.left() - picture.left()) * sx,
                          (inside.top() - picture.top()) * sy, inside.width() * sx,
                          inside.height() * sy);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(inside.translated(-rect.topLeft())), desktop, from);
    }
    return out;
}

} // namespace pictavo::Portal
