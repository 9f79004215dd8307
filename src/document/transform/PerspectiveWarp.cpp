// The image half of Perspective3D: a projective resampler that maps an image onto four corners.
#include "document/transform/Perspective3D.h"

#include "foundation/geometry/BoundingBox.h"
#include "platform/DebugLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

} // namespace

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
