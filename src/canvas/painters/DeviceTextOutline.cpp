/*
 * Composes outlined text in an off-screen buffer that matches the device grid. The glyph is
 * rasterised once into coverage and a distance field; fill and ring paints are rendered as
 * separate flat layers, and a per-pixel loop mixes them by weights taken from the two. The target
 * painter is touched only at the very end, so a false return leaves it unchanged and the caller
 * can draw the text another way.
 */
#include "canvas/painters/DeviceTextOutline.h"

#include "canvas/painters/TextDecorations.h"
#include "document/Annotation.h"
#include "imaging/DistanceTransform.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::DeviceTextOutline {

std::optional<CoverageField>
buildDeviceCoverageAndField(const QPainterPath &path, const QTransform &transform, int w, int h) {
    if (w < 1 || w > maxSide || h < 1 || h > maxSide)
        return std::nullopt;
    QImage grey(w, h, QImage::Format_Grayscale8);
    if (grey.isNull())
        return std::nullopt;
    grey.fill(0);
    {
        QPainter gp(&grey);
        gp.setRenderHint(QPainter::Antialiasing);
        gp.setTransform(transform);
        QPainterPath g = path;
        g.setFillRule(Qt::WindingFill);
        gp.fillPath(g, Qt::white);
    }
    CoverageField out;
    out.g.resize(std::size_t(w) * std::size_t(h));
    // Copied row by row because QImage pads its scan lines to a multiple of four bytes, while g is
    // packed as y * w + x.
    for (int y = 0; y < h; ++y)
        std::copy_n(grey.constScanLine(y), w, out.g.begin() + std::ptrdiff_t(y) * w);
    out.field = DistanceTransform::squaredFromAlpha(out.g.data(), w, h, 128);
    return out;
}

bool drawTextStackDeviceExact(QPainter &p, const Annotation &a, const QPainterPath &G,
                              const QRectF &gb, double W1, double W2, double alpha,
                              BelowSource *imageSources) {
    if (!(W1 > 0.5) || G.isEmpty() || !(gb.width() > 0.5 && gb.height() > 0.5) || !p.isActive())
        return false;
    const QTransform K = p.deviceTransform();
    // Device pixels per unit of length, from the area scale: a plain 2x transform gives 2. It
    // converts ring widths into the pixel distances of the field.
    const double D = std::sqrt(std::abs(K.m11() * K.m22() - K.m12() * K.m21()));
    if (!(D > 0.001))
        return false;
    const double E = W1 + W2;
    const double margin = std::max(E + 3, 44 / D);
    const QRectF F = gb.adjusted(-margin, -margin, margin, margin);
    const QRectF dev = K.mapRect(F);
    const double Q = std::floor(dev.left()), R = std::floor(dev.top());
    const double Sd = std::ceil(dev.right()) - Q, Ud = std::ceil(dev.bottom()) - R;
    // Compared as doubles, so a huge size is refused before the casts to int could overflow.
    if (!(Sd >= 1 && Ud >= 1 && Sd * Ud <= double(maxPixels)))
        return false;
    const int S = int(Sd), U = int(Ud);
    // Points go through K first and are then shifted. Q and R are whole pixels, so the glyph keeps
    // its sub-pixel position: a left edge at 10.3 falls at 0.3 in the buffer.
    const QTransform T = K * QTransform::fromTranslate(-Q, -R);
    const std::optional<CoverageField> cf = buildDeviceCoverageAndField(G, T, S, U);
    if (!cf)
        return false;
    const auto buffer = [&](auto paint) {
        QImage img(S, U, QImage::Format_ARGB32_Premultiplied);
        if (img.isNull())
            return img;
        img.fill(Qt::transparent);
        QPainter bp(&img);
        bp.setRenderHint(QPainter::Antialiasing);
        bp.setTransform(T);
        paint(bp);
        return img;
    };
    const auto grow = [&](double d) { return gb.adjusted(-d, -d, d, d); };
    const QImage ring1 = buffer([&](QPainter &bp) {
        TextDecorations::paintTextOutlineFlat(bp, a, grow(W1 + 1), imageSources);
    });
    const bool fillOn = a.strokeEnabled, second = W2 > 0.5;
    const QImage fill =
        // One device pixel wider than the glyphs, so that the pixels the glyph edge halves get
        // the whole fill paint and the coverage alone decides how much of it shows.
        fillOn ? buffer([&](QPainter &bp) {
            TextDecorations::paintGlyphFill(bp, a, grow(1 / D), 1, imageSources);
        })
               : QImage();
    const QImage ring2 = second ? buffer([&](QPainter &bp) {
        TextDecorations::paintTextOutline2Flat(bp, a, grow(E + 1), imageSources);
    })
                                : QImage();
    if (ring1.isNull() || (fillOn && fill.isNull()) || (second && ring2.isNull()))
        return false;
    QImage out(S, U, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return false;
    out.fill(Qt::transparent);
    // The 0.75 centres the 1.5-pixel ramp used below on the ring's edge. With W1 = 3 and D = 2, r1
    // is 6.75: the ring is full at distance 5.25, half at 6 and gone at 6.75.
    const float r1 = float(W1 * D + 0.75), r2 = float(E * D + 0.75);
    const float fillAlpha = fillOn ? float(alpha) : 0.f;
    const float o1 = float(a.outlineOpacity), o2 = second ? float(a.outline2Opacity) : 0.f;
    for (int y = 0; y < U; ++y) {
        const auto *l1 = reinterpret_cast<const std::uint32_t *>(ring1.constScanLine(y));
        const auto *lf =
            fillOn ? reinterpret_cast<const std::uint32_t *>(fill.constScanLine(y)) : nullptr;
        const auto *l2 =
            second ? reinterpret_cast<const std::uint32_t *>(ring2.constScanLine(y)) : nullptr;
        auto *o = reinterpret_cast<std::uint32_t *>(out.scanLine(y));
        for (int x = 0; x < S; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(S) + std::size_t(x);
            const float c = cf->g[i] / 255.f, f = cf->field[i];
            // The field holds squared distances, so pixels beyond both rings are skipped without a
            // square root and stay transparent.
            if (c <= 0 && f >= r2 * r2)
                continue;
            const float d = std::sqrt(f);
            // c, u1 and u2 never decrease, and each layer gets the difference to the one inside
            // it. With c = 0.4 next to the glyph and u1 = 1, fill gets 0.4 and ring 1 gets 0.6: at
            // full opacity they add up to 1 and no background shows through.
            const float u1 = std::max(c, std::clamp((r1 - d) / 1.5f, 0.f, 1.f));
            const float u2 = second ? std::max(u1, std::clamp((r2 - d) / 1.5f, 0.f, 1.f)) : u1;
            const float wf = fillAlpha * c, w1 = o1 * (u1 - c), w2 = o2 * (u2 - u1);
            std::uint32_t px = 0;
            // All four bytes, alpha included, are mixed with the same weights, so the result stays
            // premultiplied.
            for (int sh = 0; sh < 32; sh += 8) {
                float v = w1 * float((l1[x] >> sh) & 0xff);
                if (lf)
                    v += wf * float((lf[x] >> sh) & 0xff);
                if (l2)
                    v += w2 * float((l2[x] >> sh) & 0xff);
                px |= std::uint32_t(std::clamp(v + 0.5f, 0.f, 255.f)) << sh;
            }
            o[x] = px;
        }
    }
    p.save();
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Cancels the painter's whole transform, so one unit is one device pixel and the image lands
    // on whole pixels at (Q, R) without resampling.
    p.setWorldTransform(K.inverted(), true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(Q, R), out);
    p.restore();
    return true;
}

} // namespace pictavo::DeviceTextOutline
