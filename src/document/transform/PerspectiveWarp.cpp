// The image half of Perspective3D: a projective resampler that maps an image onto four corners.
#include "document/transform/Perspective3D.h"

#include "foundation/geometry/BoundingBox.h"
#include "imaging/ParallelBands.h"
#include "platform/DebugLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace pictavo::Perspective3D {

namespace {

// Either side of the output must lie strictly between these (pixels).
constexpr double minOutputSide = 0.5;
constexpr double maxOutputSide = 40000;
// Beyond this many output pixels (1 GiB of 32-bit pixels) the warp refuses rather than let a
// quadrilateral from a document or a command drive a huge allocation.
constexpr double maxOutputPixels = 268435456;

struct Texels {
    const uchar *bits;
    qsizetype bytesPerLine;
    int width;
    int height;

    // A premultiplied pixel, or transparent outside the image: the warped edges fade out over
    // one source pixel instead of smearing the border.
    QRgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return reinterpret_cast<const QRgb *>(bits + y * bytesPerLine)[x];
    }

    // Bilinear sample at a continuous position in pixel units (pixel centres at +0.5).
    QRgb sample(double sx, double sy) const {
        const double fx0 = std::floor(sx - 0.5);
        const double fy0 = std::floor(sy - 0.5);
        const float tx = static_cast<float>(sx - 0.5 - fx0);
        const float ty = static_cast<float>(sy - 0.5 - fy0);
        const int x0 = static_cast<int>(fx0);
        const int y0 = static_cast<int>(fy0);
        const QRgb p00 = at(x0, y0), p10 = at(x0 + 1, y0);
        const QRgb p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
        const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty);
        const float w01 = (1 - tx) * ty, w11 = tx * ty;
        const auto channel = [&](int shift) {
            const float v = w00 * ((p00 >> shift) & 0xff) + w10 * ((p10 >> shift) & 0xff) +
                            w01 * ((p01 >> shift) & 0xff) + w11 * ((p11 >> shift) & 0xff);
            return static_cast<QRgb>(std::clamp(v + 0.5f, 0.0f, 255.0f));
        };
        return (channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
    }
};

// The four channels of `a` and `b` mixed as (a * (256 - t) + b * t) / 256, t in 0...256, two
// channels per multiplication.
inline QRgb mix256(QRgb a, QRgb b, uint t) {
    const uint s = 256 - t;
    const uint rb = (((a & 0xff00ff) * s + (b & 0xff00ff) * t) >> 8) & 0xff00ff;
    const uint ag = (((a >> 8) & 0xff00ff) * s + ((b >> 8) & 0xff00ff) * t) & 0xff00ff00;
    return rb | ag;
}

// Each channel of `x` times `a` / 255, rounded.
inline QRgb scaled255(QRgb x, uint a) {
    uint rb = (x & 0xff00ff) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint ag = ((x >> 8) & 0xff00ff) * a;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return rb | ag;
}

// Bilinear sampling in 8-bit fixed point from the pixels of `area`; everything outside it reads
// as transparent, so the face's edges fade out over one source pixel.
struct AreaTexels {
    const uchar *bits;
    qsizetype bytesPerLine;
    QRect area;

    QRgb at(int x, int y) const {
        if (!area.contains(x, y))
            return 0;
        return reinterpret_cast<const QRgb *>(bits + y * bytesPerLine)[x];
    }

    // The sample between texels (x0, y0) and (x0 + 1, y0 + 1), `tx` and `ty` of the way
    // across in 1/256.
    QRgb sample(int x0, int y0, uint tx, uint ty) const {
        QRgb p00, p10, p01, p11;
        if (x0 >= area.left() && y0 >= area.top() && x0 < area.right() && y0 < area.bottom()) {
            const QRgb *row = reinterpret_cast<const QRgb *>(bits + y0 * bytesPerLine) + x0;
            const QRgb *next = reinterpret_cast<const QRgb *>(
                reinterpret_cast<const uchar *>(row) + bytesPerLine);
            p00 = row[0];
            p10 = row[1];
            p01 = next[0];
            p11 = next[1];
        } else {
            p00 = at(x0, y0);
            p10 = at(x0 + 1, y0);
            p01 = at(x0, y0 + 1);
            p11 = at(x0 + 1, y0 + 1);
        }
        return mix256(mix256(p00, p10, tx), mix256(p01, p11, tx), ty);
    }
};

} // namespace

bool blendWarped(QImage &target, const QImage &image, QRect from, const Matrix3 &toTarget) {
    if (target.isNull() || image.isNull() ||
        target.format() != QImage::Format_ARGB32_Premultiplied ||
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    from = from.isEmpty() ? image.rect() : from.intersected(image.rect());
    if (from.isEmpty())
        return false;
    for (double v : toTarget)
        if (!std::isfinite(v))
            return false;
    if (!(std::abs(det3(toTarget)) > 1e-12))
        return false;
    const Matrix3 &h = toTarget;
    // Every corner of the source in front of the horizon: the face is then a convex quad and
    // the inverse's denominator positive over all of it.
    const auto weight = [&](double x, double y) { return h[6] * x + h[7] * y + h[8]; };
    const double l = from.left(), t = from.top();
    const double r = l + from.width(), b = t + from.height();
    for (const QPointF c : {QPointF(l, t), QPointF(r, t), QPointF(r, b), QPointF(l, b)})
        if (!(weight(c.x(), c.y()) > 1e-9))
            return false;
    // Target pixels whose centres map within one source pixel of `from` receive its faded edge.
    std::array<QPointF, 4> quad;
    const QPointF grown[4] = {{l - 1, t - 1}, {r + 1, t - 1}, {r + 1, b + 1}, {l - 1, b + 1}};
    for (int i = 0; i < 4; ++i) {
        if (!(weight(grown[i].x(), grown[i].y()) > 1e-9))
            return false;
        quad[i] = Homography::apply(h, grown[i]);
        if (!std::isfinite(quad[i].x()) || !std::isfinite(quad[i].y()))
            return false;
    }
    const Matrix3 inv = inv3(h);
    const auto box = BoundingBox::of(quad);
    if (!box)
        return false;
    const int top = std::max(0, static_cast<int>(std::floor(std::max(box->minY, -1.0))));
    const int bottom = std::min(target.height() - 1,
                                static_cast<int>(std::ceil(std::min(box->maxY, 1e9))));
    const AreaTexels tex{image.constBits(), image.bytesPerLine(), from};
    // Positions are offset by this many pixels before the fixed-point conversion, so that the
    // conversion's truncation is a floor for every position that can still reach `from`.
    constexpr double bias = 4;
    const double minX = l - 2, minY = t - 2, maxX = r + 2, maxY = b + 2;
    if (top > bottom)
        return true;
    // Taken once here: scanLine() of a writable image detaches, which threads must not race on.
    uchar *const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const int targetWidth = target.width();
    // Bands of rows on the pool's threads: each writes only its own rows.
    imaging::forEachBand(bottom - top + 1, 32, [&](int firstRow, int endRow) {
        const int first = top + firstRow, end = top + endRow;
        for (int y = first; y < end; ++y) {
            const double py = y + 0.5;
            // The span of the convex quad on this row of pixel centres.
            double xl = std::numeric_limits<double>::infinity();
            double xr = -xl;
            for (int i = 0; i < 4; ++i) {
                const QPointF p = quad[i], q = quad[(i + 1) % 4];
                if ((p.y() <= py && py <= q.y()) || (q.y() <= py && py <= p.y())) {
                    if (p.y() == q.y()) {
                        xl = std::min({xl, p.x(), q.x()});
                        xr = std::max({xr, p.x(), q.x()});
                    } else {
                        const double x = p.x() + (py - p.y()) * (q.x() - p.x()) / (q.y() - p.y());
                        xl = std::min(xl, x);
                        xr = std::max(xr, x);
                    }
                }
            }
            if (!(xl <= xr))
                continue;
            const int x0 = std::max(0, static_cast<int>(std::ceil(std::max(xl - 0.5, -1.0))));
            const int x1 = std::min(targetWidth - 1,
                                    static_cast<int>(std::floor(std::min(xr - 0.5, 1e9))));
            if (x0 > x1)
                continue;
            QRgb *row = reinterpret_cast<QRgb *>(bits + y * stride);
            double px = x0 + 0.5;
            double a = inv[0] * px + inv[1] * py + inv[2];
            double c = inv[3] * px + inv[4] * py + inv[5];
            double w = inv[6] * px + inv[7] * py + inv[8];
            for (int x = x0; x <= x1; ++x, a += inv[0], c += inv[3], w += inv[6]) {
                if (!(w > 0))
                    continue;
                const double u = a / w, v = c / w;
                if (!(u > minX && u < maxX && v > minY && v < maxY))
                    continue;
                // Pixel centres sit at halves: the sample's top-left texel and its weights.
                const int fx = static_cast<int>((u - 0.5 + bias) * 256);
                const int fy = static_cast<int>((v - 0.5 + bias) * 256);
                const QRgb s = tex.sample((fx >> 8) - int(bias), (fy >> 8) - int(bias),
                                          uint(fx & 255), uint(fy & 255));
                const uint alpha = qAlpha(s);
                if (alpha == 255)
                    row[x] = s;
                else if (s != 0)
                    row[x] = s + scaled255(row[x], 255 - alpha);
            }
        }
    });
    return true;
}

std::optional<Warped> warp(const QImage &image, QSizeF sourcePointSize,
                           const std::vector<QPointF> &quad) {
    if (quad.size() != 4 || !(sourcePointSize.width() > 0.5) || image.isNull())
        return std::nullopt;
    const double ppp = image.width() / sourcePointSize.width();
    if (!(ppp > 0) || !std::isfinite(ppp))
        return std::nullopt;

    std::array<QPointF, 4> q;
    for (int i = 0; i < 4; ++i)
        q[i] = quad[i] * ppp;
    const auto box = BoundingBox::of(q);
    if (!box)
        return std::nullopt;
    const double spanX = box->width();
    const double spanY = box->height();
    if (!std::isfinite(spanX) || !std::isfinite(spanY) || !(spanX > minOutputSide) ||
        !(spanY > minOutputSide) || !(spanX < maxOutputSide) || !(spanY < maxOutputSide))
        return std::nullopt;

    // The square (0, 0)...(1, 1) stands for the source image; output pixels are mapped back
    // through the inverse and sampled there.
    const Matrix3 h = squareToQuad(q);
    if (!(std::abs(det3(h)) > 1e-12))
        return std::nullopt; // the four corners enclose nothing
    const Matrix3 inv = inv3(h);

    const double left = std::floor(box->minX);
    const double top = std::floor(box->minY);
    const int outW = static_cast<int>(std::ceil(box->maxX) - left);
    const int outH = static_cast<int>(std::ceil(box->maxY) - top);
    if (static_cast<double>(outW) * outH > maxOutputPixels) {
        DebugLog::log("Perspective3D: warp output " + std::to_string(outW) + "x" +
                      std::to_string(outH) + " refused as too large");
        return std::nullopt;
    }
    QImage out(outW, outH, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        DebugLog::log("Perspective3D: warp output could not be allocated");
        return std::nullopt;
    }
    const QImage src = image.format() == QImage::Format_ARGB32_Premultiplied
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const Texels tex{src.constBits(), src.bytesPerLine(), src.width(), src.height()};
    const double srcW = src.width();
    const double srcH = src.height();

    for (int y = 0; y < outH; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        const double py = top + y + 0.5;
        for (int x = 0; x < outW; ++x) {
            const double px = left + x + 0.5;
            const double a = inv[0] * px + inv[1] * py + inv[2];
            const double b = inv[3] * px + inv[4] * py + inv[5];
            const double c = inv[6] * px + inv[7] * py + inv[8];
            row[x] = 0;
            if (c == 0)
                continue;
            const double u = a / c;
            const double v = b / c;
            // The pixel must lie on the visible side of the projection's horizon.
            if (!(h[6] * u + h[7] * v + h[8] > 0))
                continue;
            const double sx = u * srcW;
            const double sy = v * srcH;
            if (sx < -1 || sy < -1 || sx > srcW + 1 || sy > srcH + 1)
                continue;
            row[x] = tex.sample(sx, sy);
        }
    }
    out.setDevicePixelRatio(ppp);
    return Warped{out, QRectF(left / ppp, top / ppp, outW / ppp, outH / ppp)};
}

} // namespace pictavo::Perspective3D
