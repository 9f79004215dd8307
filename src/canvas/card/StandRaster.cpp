/*
 * Turns polygons given in canvas points into one image in which the nearest face wins at each
 * pixel. Bounds of the faces size the image and a matching array of keys; the seed polygons then
 * write keys alone, and the faces write keys and colour through the same triangle fill. Seeds must
 * go first, since a face pixel is kept or dropped against what is already stored.
 */
#include "canvas/card/StandRaster.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo::StandRaster {

namespace {

// Position in buffer pixels, already scaled and shifted to the raster's corner, not in canvas
// points.
struct RasterVertex {
    double x, y;
    float key;
};

// Fills the triangle's pixel centres (edges included) whose key is strictly larger than the
// stored one; `paint` receives the pixel index of each pixel taken.
template <typename Paint>
void fillTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, int w, int h,
                  std::vector<float> &depth, Paint paint) {
    const int i0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int i1 = std::min(w - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int j0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int j1 = std::min(h - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    if (i0 > i1 || j0 > j1)
        return;
    // Twice the signed area. Dividing by it makes the weights positive inside for either winding;
    // a sliver near zero is skipped, as the division would blow up.
    const double den = (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(den) < 1e-7)
        return;
    for (int j = j0; j <= j1; ++j) {
        const double py = j + 0.5;
        for (int i = i0; i <= i1; ++i) {
            const double px = i + 0.5;
            // Barycentric weights of a, b and c. For (0,0), (4,0), (0,4) the pixel centre (0.5,
            // 0.5) gives 0.75, 0.125 and 0.125.
            const double l0 = ((c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x)) / den;
            const double l1 = ((a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x)) / den;
            const double l2 = 1 - l0 - l1;
            if (l0 < 0 || l1 < 0 || l2 < 0)
                continue;
            const float key = float(l0) * a.key + float(l1) * b.key + float(l2) * c.key;
            float &stored = depth[std::size_t(j) * std::size_t(w) + std::size_t(i)];
            if (stored < key) {
                stored = key;
                paint(std::size_t(j) * std::size_t(w) + std::size_t(i));
            }
        }
    }
}

} // namespace

std::optional<Raster> rasterize(const std::vector<Polygon> &faces, const std::vector<Polygon> &seed,
                                QSizeF canvasSize, int s) {
    if (s < 1)
        return std::nullopt;
    // With no points these stay infinite, so the finite check below returns nothing.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const Polygon &f : faces)
        for (const QPointF &q : f.points) {
            minX = std::min(minX, q.x() * s);
            maxX = std::max(maxX, q.x() * s);
            minY = std::min(minY, q.y() * s);
            maxY = std::max(maxY, q.y() * s);
        }
    const double x0 = std::floor(std::max(minX, -4.0 * s));
    const double y0 = std::floor(std::max(minY, -4.0 * s));
    const double x1 = std::ceil(std::min(maxX, (canvasSize.width() + 4) * s));
    const double y1 = std::ceil(std::min(maxY, (canvasSize.height() + 4) * s));
    const double wd = x1 - x0 + 1, hd = y1 - y0 + 1;
    // Bounds that are not finite (a pose gone wrong) never size a buffer.
    if (!std::isfinite(wd) || !std::isfinite(hd) || wd < 2 || hd < 2 || wd * hd > 24'000'000)
        return std::nullopt;
    const int w = int(wd), h = int(hd);

    QImage colour(w, h, QImage::Format_ARGB32_Premultiplied);
    if (colour.isNull())
        return std::nullopt;
    colour.fill(Qt::transparent);
    // Starts below any ordinary key, negative ones included, so the first polygon to reach a pixel
    // takes it.
    std::vector<float> depth(std::size_t(w) * std::size_t(h), std::numeric_limits<float>::lowest());

    const auto fan = [&](const Polygon &poly, auto paint) {
        const std::size_t n = std::min(poly.points.size(), poly.keys.size());
        if (n <= 2)
            return;
        const auto vertex = [&](std::size_t k) {
            return RasterVertex{poly.points[k].x() * s - x0, poly.points[k].y() * s - y0,
                                float(poly.keys[k])};
        };
        // Four points give triangles 0-1-2 and 0-2-3, which cover the outline exactly only if it
        // is convex.
        for (std::size_t k = 1; k + 1 < n; ++k)
            fillTriangle(vertex(0), vertex(k), vertex(k + 1), w, h, depth, paint);
    };
    for (const Polygon &poly : seed)
        fan(poly, [](std::size_t) {});
    auto *pixels = reinterpret_cast<QRgb *>(colour.bits());
    // Depth rows are packed at w, while image rows follow Qt's stride, so the index is split into
    // row and column before writing.
    const int stride = int(colour.bytesPerLine() / 4);
    for (const Polygon &poly : faces) {
        const auto byte = [](double v) { return int(std::clamp(v * 255, 0.0, 255.0)); };
        // Opaque whatever the polygon's alpha, so the premultiplied format needs no scaling of the
        // channels.
        const QRgb rgb =
            qRgba(byte(poly.colour.red), byte(poly.colour.green), byte(poly.colour.blue), 255);
        fan(poly, [&](std::size_t index) {
            pixels[(index / std::size_t(w)) * std::size_t(stride) + index % std::size_t(w)] = rgb;
        });
    }
    colour.setDevicePixelRatio(s);
    // Back to points: at s = 2, x0 = 20 and w = 11 give a left edge of 10 and a width of 5.5.
    return Raster{colour, QRectF(x0 / s, y0 / s, w / double(s), h / double(s))};
}

void draw(QPainter &p, const Raster &raster) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(raster.target, raster.image);
    p.restore();
}

} // namespace pictavo::StandRaster
