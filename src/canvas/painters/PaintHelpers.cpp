/*
 * Holds drawing steps that work on a painter supplied by the caller: aspect-fill images,
 * brightness overlays and checkerboards, plus a table for turning sRGB codes into linear light.
 * Steps that change the painter's state save and restore it. The checker tiles are shared by all
 * callers behind a mutex, and the table is built on first use.
 */
#include "canvas/painters/PaintHelpers.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace pictavo::PaintHelpers {

namespace {

QColor white(double level) {
    const float v = float(std::clamp(level, 0.0, 1.0));
    return QColor::fromRgbF(v, v, v, 1);
}

// Guards checkerTiles, both the lookup and the insertion.
std::mutex checkerMutex;
std::map<std::string, QImage> checkerTiles; // never emptied: one tile per size and colours

} // namespace

QImage *rasterDevice(QPainter &p) {
    QPaintDevice *d = p.device();
    return d && d->devType() == QInternal::Image ? static_cast<QImage *>(d) : nullptr;
}

void drawAspectFill(QPainter &p, const QImage &image, const QRectF &rect) {
    if (image.width() <= 0 || image.height() <= 0)
        return;
    // The larger ratio covers the rectangle and the excess is clipped: an image of 200 by 100 in a
    // square of 100 gets scale 1 and loses 50 on the left and on the right.
    const double s = std::max(rect.width() / image.width(), rect.height() / image.height());
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect.center().x() - image.width() * s / 2,
                       rect.center().y() - image.height() * s / 2, image.width() * s,
                       image.height() * s),
                image);
    p.restore();
}

void applyBrightnessOverlay(QPainter &p, double amount, const QRectF &rect) {
    // Written as a negated comparison so that NaN also leaves the picture alone.
    if (!(std::abs(amount) > 0.001))
        return;
    if (amount > 0) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.fillRect(rect, white(amount));
        p.restore();
        return;
    }
    // Plus-darker with white at 1 + amount subtracts |amount| from every channel; Qt has no
    // such mode, so the raster device's pixels are changed directly.
    QImage *device = rasterDevice(p);
    if (!device)
        return;
    const QRect area = p.transform().mapRect(rect).toAlignedRect().intersected(device->rect());
    const int sub = int(std::lround(std::min(-amount, 1.0) * 255));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(device->scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            // Colours are premultiplied, so the amount is weighted by alpha. At -0.5, sub is 128:
            // an opaque channel of 200 becomes 72, while a pixel of alpha 128 loses 64.
            const int d = sub * a / 255;
            line[x] = qRgba(std::max(qRed(c) - d, 0), std::max(qGreen(c) - d, 0),
                            std::max(qBlue(c) - d, 0), a);
        }
    }
}

void drawDeviceAlignedChecker(QPainter &p, const QRectF &rect, double unit, double light,
                              double dark) {
    if (rect.isEmpty())
        return;
    const QTransform t = p.transform();
    const double det = t.m11() * t.m22() - t.m12() * t.m21();
    if (det == 0 || !std::isfinite(det))
        return;
    // The root of the determinant is the mean scale of the transform, so 8 points at scale 2 give
    // squares of 16 pixels and a tile of 32. The minimum of 1 keeps the tile from being empty when
    // zoomed far out.
    const int px = std::max(int(std::lround(unit * std::sqrt(std::abs(det)))), 1);
    const std::string key =
        std::to_string(px) + ":" + std::to_string(light) + ":" + std::to_string(dark);
    QImage tile;
    {
        std::lock_guard lock(checkerMutex);
        auto it = checkerTiles.find(key);
        if (it == checkerTiles.end()) {
            QImage made(2 * px, 2 * px, QImage::Format_ARGB32_Premultiplied);
            if (made.isNull())
                return;
            made.fill(white(light));
            QPainter tp(&made);
            tp.fillRect(0, 0, px, px, white(dark));
            tp.fillRect(px, px, px, px, white(dark));
            // The painter has to finish before the image is copied into the map.
            tp.end();
            it = checkerTiles.emplace(key, made).first;
        }
        // QImage shares its data, so this copy is cheap and stays usable once the lock is
        // released.
        tile = it->second;
    }
    const QRectF device = t.mapRect(rect);
    p.save();
    // The clip is set while the document transform still holds, because the fill below works in
    // device pixels; a turned rectangle thus keeps its true shape.
    p.setClipRect(rect, Qt::IntersectClip);
    p.resetTransform();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QBrush brush(tile);
    const QPointF origin(std::round(device.x()), std::round(device.y()));
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    p.fillRect(device.toAlignedRect(), brush);
    p.restore();
}

const std::array<float, 256> &srgbToLinearLUT() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            // The sRGB curve is a straight line near black, here for codes 0 to 10, and a power
            // curve above; code 128 comes out near 0.216.
            t[i] = float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

} // namespace pictavo::PaintHelpers
