#include "canvas/painters/ObjectShadows.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/painters/ShadowCache.h"
#include "document/Annotation.h"
#include "document/paint/Grain.h"
#include "imaging/BoxBlur.h"
#include "imaging/Compositing.h"
#include "imaging/GaussianBlur.h"
#include "imaging/Morphology.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

namespace pictavo::ObjectShadows {

namespace {

using Kind = ShadowSpec::Kind;

QImage blank(QSize size) {
    QImage i(size, QImage::Format_ARGB32_Premultiplied);
    if (!i.isNull())
        i.fill(Qt::transparent);
    return i;
}

QColor shadowColor(const ShadowSpec &spec) {
    const Color c = spec.colorNS();
    return QColor::fromRgbF(float(std::clamp(c.red, 0.0, 1.0)),
                            float(std::clamp(c.green, 0.0, 1.0)),
                            float(std::clamp(c.blue, 0.0, 1.0)), 1);
}

// `image` drawn through `t` (pixels) onto a clear image of `size`, at `opacity`.
QImage transformed(const QImage &image, const QTransform &t, QSize size, double opacity = 1) {
    const double dx = t.dx(), dy = t.dy();
    if (t.type() <= QTransform::TxTranslate && opacity >= 1 && dx == std::round(dx) &&
        dy == std::round(dy) && std::abs(dx) < size.width() && std::abs(dy) < size.height() &&
        image.format() == QImage::Format_ARGB32_Premultiplied && image.size() == size) {
        // A whole-pixel move is a copy of rows: the painter would blit the same pixels.
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return out;
        const int ox = int(dx), oy = int(dy);
        const int x0 = std::max(0, ox), x1 = std::min(size.width(), size.width() + ox);
        const int y0 = std::max(0, oy), y1 = std::min(size.height(), size.height() + oy);
        const std::size_t row = std::size_t(4) * std::size_t(size.width());
        for (int y = 0; y < size.height(); ++y) {
            uchar *line = out.scanLine(y);
            if (y < y0 || y >= y1) {
                std::memset(line, 0, row);
                continue;
            }
            // Only the margins the move uncovers are cleared; the rest is copied over.
            std::memset(line, 0, std::size_t(4 * x0));
            std::memcpy(line + 4 * x0, image.constScanLine(y - oy) + 4 * (x0 - ox),
                        std::size_t(4 * (x1 - x0)));
            std::memset(line + 4 * x1, 0, std::size_t(4 * (size.width() - x1)));
        }
        return out;
    }
    QImage out = blank(size);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity);
    p.setTransform(t);
    p.drawImage(0, 0, image);
    return out;
}

// The shadow colour (opaque) wherever the silhouette has alpha, weighted by it: the colour
// composited "source in" the silhouette, in one pass and with the compositor's rounding.
QImage tinted(const QImage &silhouette, const QColor &colour) {
    QImage out(silhouette.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    const QRgb c = colour.rgba();
    const auto scale = [](unsigned v, unsigned a) {
        const unsigned t = v * a;
        return (t + (t >> 8) + 0x80) >> 8;
    };
    for (int y = 0; y < out.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(silhouette.constScanLine(y));
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const unsigned a = qAlpha(in[x]);
            row[x] = a == 0     ? 0
                     : a == 255 ? c
                                : qRgba(int(scale(qRed(c), a)), int(scale(qGreen(c), a)),
                                        int(scale(qBlue(c), a)), int(a));
        }
    }
    return out;
}

// The smallest rectangle holding every pixel with alpha; empty for a clear image.
QRect opaqueBounds(const QImage &image) {
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && qAlpha(row[first]) == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (qAlpha(row[last]) == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The channel-wise maximum of `from` and `into` over `area`, kept in `into`; `from` is left
// clear there for its next use.
void maximumInto(QImage &into, QImage &from, const QRect &area) {
    const int width = 4 * area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar *d = into.scanLine(y) + 4 * area.x();
        uchar *s = from.scanLine(y) + 4 * area.x();
        for (int x = 0; x < width; ++x)
            d[x] = std::max(d[x], s[x]);
        std::memset(s, 0, std::size_t(width));
    }
}

// Multiplies each row y (top-down) by factor(y), premultiplied channels and alpha alike.
void fadeRows(QImage &image, const std::function<double(int)> &factor) {
    for (int y = 0; y < image.height(); ++y) {
        const double f = std::clamp(factor(y), 0.0, 1.0);
        if (f >= 1)
            continue;
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(int(qRed(c) * f + 0.5), int(qGreen(c) * f + 0.5),
                            int(qBlue(c) * f + 0.5), int(qAlpha(c) * f + 0.5));
        }
    }
}

std::string fixed(double v, int decimals) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << (std::isfinite(v) ? v : 0.0);
    return s.str();
}

} // namespace

std::vector<ShadowSpec> resolved(const Annotation &a) {
    if (!ToolInfo::drawsShadows(a.tool) || !a.shadowsOn)
        return {};
    if (!a.shadows.empty())
        return a.shadows;
    if (a.shadowStrength > 0.01)
        return {ShadowSpec::legacyDrop(a.shadowStrength, a.shadowOpacity, {0, 0, 0})};
    return {};
}

double pad(const Annotation &a, const std::vector<ShadowSpec> &specs) {
    const QRectF B = AnnotationGeometry::annotationBounds(a);
    double largest = 0;
    for (const ShadowSpec &s : specs) {
        const double dist = std::hypot(s.offsetX, s.offsetY);
        const bool isLong = s.type == Kind::long_ || s.type == Kind::longSolid;
        const double kindExtra = isLong ? dist : s.type == Kind::cast ? B.height() : 0;
        double taperExtra = 0;
        const double t = std::clamp(s.taper, 0.0, 1.0);
        if (isLong && t > 0.001 && dist > 0.01) {
            const double ax = std::abs(s.offsetX / dist), ay = std::abs(s.offsetY / dist);
            const double L = dist / std::max(t, 0.0001) + ax * B.width() / 2 + ay * B.height() / 2;
            const double dx = t * (ax * L - B.width() / 2), dy = t * (ay * L - B.height() / 2);
            taperExtra = std::max({dx, dy, 0.0});
        }
        const double margin =
            taperExtra + kindExtra + dist + std::abs(s.spread) + 3 * std::max(s.blur, 0.0) + 8;
        largest = std::max(largest, margin);
    }
    return std::min(largest, 1200.0);
}

std::string specKey(const ShadowSpec &s) {
    std::string k;
    for (double c : s.color)
        k += fixed(c, 3) + ",";
    k += std::string(ShadowSpec::rawValue(s.type)) + "," + fixed(s.opacity, 2) + "," +
         fixed(s.offsetX, 2) + "," + fixed(s.offsetY, 2) + "," + fixed(s.blur, 2) + "," +
         fixed(s.spread, 2) + "," + std::string(ShadowSpec::rawValue(s.blend)) + "," +
         (s.knockout ? "1" : "0") + "," + fixed(s.grain, 2) + "," +
         std::string(ShadowSpec::rawValue(s.contour)) + "," + fixed(s.taper, 2);
    return k;
}

std::string cacheKey(const Annotation &a, std::int64_t revision,
                     const std::vector<ShadowSpec> &specs, ShadowPhase phase, const QRectF &R,
                     double s) {
    std::ostringstream k;
    const auto b = [](bool v) { return v ? "1" : "0"; };
    k << std::hash<const void *>()(a.mcpIdentity.get()) << "|" << revision << "|"
      << ToolInfo::rawValue(a.tool) << "|" << int(phase) << "|" << fixed(R.width(), 2) << "|"
      << fixed(R.height(), 2) << "|" << fixed(s, 2);
    for (double v : {a.rotation, a.yaw, a.pitch})
        k << "|" << fixed(v, 2);
    k << "|" << b(a.flipH) << "|" << b(a.flipV);
    for (double v :
         {a.lineWidth, a.outlineWidth, a.outline2Width, a.cornerRadius, a.pointRadius,
          a.waveAmplitude, a.headStartSize, a.headEndSize, a.dashGap, a.widthEnd, a.smoothing,
          a.starInnerRatio, a.textPathCurvature, a.magnification, a.counterScale, a.outlineAngle})
        k << "|" << fixed(v, 2);
    k << "|" << a.polygonSides;
    if (a.tool == Tool::counter || a.tool == Tool::text || a.tool == Tool::callout) {
        k << "|"
          << std::hash<std::u16string_view>()(std::u16string_view(
                 reinterpret_cast<const char16_t *>(a.text.utf16()), a.text.size()))
          << "|" << fixed(a.fontSize, 2) << "|"
          << (a.fontFamily ? a.fontFamily->toStdString() : std::string()) << "|"
          << fixed(a.fontWeight, 2) << "|" << fixed(a.letterSpacing, 2) << "|" << a.textAlign << "|"
          << b(a.vertical) << "|" << fixed(a.lineSpacingMul, 2);
    }
    for (const ShadowSpec &spec : specs)
        k << "|" << specKey(spec);
    return k.str();
}

QImage build(const QImage &M, double rs, const ShadowSpec &spec, double objHeightPx, double padPx) {
    if (M.isNull() || M.width() < 1 || M.height() < 1)
        return {};
    const QSize E = M.size();
    const double O = rs * spec.offsetX;
    const double Pd = rs * spec.offsetY; // downward on the canvas
    const double a = std::max(rs * spec.blur, 0.0);
    const auto gblur = [&](const QImage &img, double radius) {
        if (radius <= 0.1)
            return img;
        radius = std::min(radius, 100.0);
        return spec.contour == ShadowSpec::Contour::linear ? BoxBlur::apply(img, radius)
                                                           : GaussianBlur::apply(img, radius);
    };
    // Heights measured up from the bottom edge, as the base line and fades are defined.
    const auto up = [&](int y) { return E.height() - (y + 0.5); };

    QImage S = M.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double h = rs * spec.spread;
    if (h > 0.5)
        S = Morphology::maximum(S, std::min(h, 120.0));
    else if (h < -0.5)
        S = Morphology::minimum(S, std::min(-h, 120.0));
    const QImage C = tinted(S, shadowColor(spec));

    QImage out;
    switch (spec.type) {
    case Kind::drop:
    case Kind::hard: {
        out = transformed(C, QTransform::fromTranslate(O, Pd), E);
        if (spec.type == Kind::drop)
            out = gblur(out, a);
        if (spec.contour == ShadowSpec::Contour::ring)
            out = Compositing::sourceOut(out, S);
        break;
    }
    case Kind::inner: {
        // Colour outside the shape, moved against the offset, over the extent grown by the blur.
        const int m = int(std::ceil(a));
        QImage big = blank(E + QSize(2 * m, 2 * m));
        big.fill(shadowColor(spec));
        {
            QPainter p(&big);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            p.drawImage(QPointF(m - O, m - Pd), S);
        }
        big = gblur(big, a);
        out = Compositing::sourceIn(big.copy(m, m, E.width(), E.height()), S);
        break;
    }
    case Kind::contact: {
        out = gblur(transformed(C, QTransform::fromTranslate(O, std::min(Pd, 0.0)), E), a);
        const double L = std::max(0.35 * objHeightPx, 2 * a + 8);
        fadeRows(out, [&](int y) { return 1 - (up(y) - padPx) / L; });
        break;
    }
    case Kind::cast: {
        const double H = std::max(objHeightPx, 1.0);
        const double k = 1.6 * O / H;
        // Flattened to 55 % about the base line and leaning by 1.6 × O at the top, in
        // bottom-up coordinates, conjugated by the vertical flip.
        const QTransform flip(1, 0, 0, -1, 0, E.height());
        const QTransform lean(1, 0, k, 0.55, -k * padPx, 0.45 * padPx);
        out = gblur(transformed(C, flip * lean * flip, E), a);
        const double L = 0.55 * H + 4;
        fadeRows(out, [&](int y) { return 1 - 0.82 * std::clamp((up(y) - padPx) / L, 0.0, 1.0); });
        break;
    }
    case Kind::long_:
    case Kind::longSolid: {
        const double dist = std::hypot(O, Pd);
        const double t = std::clamp(spec.taper, 0.0, 1.0);
        const double diag = std::hypot(E.width(), E.height());
        const int n = std::clamp(int(std::max((dist + t * diag / 2) / 1.5, dist / 2)), 6, 220);
        const QPointF u = dist > 0.01 ? QPointF(O / dist, Pd / dist) : QPointF(0, 1);
        const double L =
            dist / std::max(t, 0.0001) + std::max(std::abs(u.x()) * (E.width() / 2.0 - padPx) +
                                                      std::abs(u.y()) * (E.height() / 2.0 - padPx),
                                                  0.0);
        const QPointF V = QPointF(E.width() / 2.0, E.height() / 2.0) + u * L;
        QImage acc = C;
        // Each step touches only where the moved silhouette lands, not the whole padded extent.
        const QRectF content = QRectF(opaqueBounds(C));
        const QRect extent(QPoint(0, 0), E);
        QImage scratch = blank(E);
        for (int i = 1; i <= n && !content.isEmpty(); ++i) {
            const double f = double(i) / n;
            QTransform tr;
            if (t > 0.001) {
                const double sc = std::max(1 - t * f, 0.02);
                tr = QTransform::fromTranslate(-V.x(), -V.y()) * QTransform::fromScale(sc, sc) *
                     QTransform::fromTranslate(V.x(), V.y());
            } else {
                tr = QTransform::fromTranslate(O * f, Pd * f);
            }
            const double fade = spec.type == Kind::long_ ? 1 - 0.75 * f : 1;
            QRect target =
                tr.mapRect(content).toAlignedRect().adjusted(-2, -2, 2, 2).intersected(extent);
            if (t > 0.001) // scaled spans round alike only when they start at the row's start
                target = QRect(0, target.y(), E.width(), target.height());
            if (target.isEmpty())
                continue;
            // Drawn through the same transform onto a clipped canvas of the full extent, so each
            // step samples exactly as an unclipped draw would.
            {
                QPainter p(&scratch);
                p.setClipRect(target);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.setOpacity(fade);
                p.setTransform(tr);
                p.drawImage(0, 0, C);
            }
            maximumInto(acc, scratch, target);
        }
        if (t > 0.001) {
            const double r = std::clamp((dist + t * diag / 2) / n * 0.5 + 0.5, 0.75, 4.0);
            acc = Morphology::minimum(Morphology::maximum(acc, r), r);
        }
        out = a > 0.1 ? gblur(acc, std::min(a, 6.0)) : acc;
        break;
    }
    }
    if (out.size() != E)
        out = out.copy(0, 0, E.width(), E.height());
    return out;
}

namespace {

void composite(QPainter &p, const Annotation &a, const ShadowSpec &spec, const QImage &image,
               const QRectF &R) {
    const double alpha = std::clamp(a.opacity * spec.opacity, 0.0, 1.0);
    if (alpha <= 0.001 || image.isNull())
        return;
    QImage shown = image;
    const QImage &tile = Grain::grainTile();
    if (spec.grain > 0.001 && !tile.isNull()) {
        // The grain erases speckles from the shadow; 96-point tiles from the rectangle's corner.
        QPainter g(&shown);
        g.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        g.setOpacity(std::min(spec.grain * 1.1, 1.0));
        const double px = 96.0 * shown.width() / std::max(R.width(), 1e-6);
        QBrush brush(tile);
        brush.setTransform(QTransform::fromScale(px / tile.width(), px / tile.height()));
        g.fillRect(shown.rect(), brush);
    }
    p.save();
    p.setOpacity(p.opacity() * alpha);
    p.setCompositionMode(spec.blend == ShadowSpec::Blend::multiply
                             ? QPainter::CompositionMode_Multiply
                             : QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(R, shown);
    p.restore();
}

} // namespace

void draw(QPainter &p, const Annotation &a, std::optional<std::int64_t> /*index*/,
          const std::vector<ShadowSpec> &specs, ShadowPhase phase, ShadowCache &cache,
          std::int64_t revision, const BodyDrawer &drawBody) {
    if (specs.empty() || !p.isActive())
        return;
    const QRectF B = AnnotationGeometry::annotationBounds(a);
    const double padPts = pad(a, specs);
    const double ctx = ObjectSilhouette::contextScale(&p);
    constexpr double budget = 40'000'000;
    std::optional<std::string> key;
    if (a.videoObjectPath.isEmpty()) {
        const QRectF R = ObjectSilhouette::area(a, padPts);
        if (R.width() > 0.5 && R.height() > 0.5)
            key = cacheKey(a, revision, specs, phase, R,
                           ObjectSilhouette::scaleFor(ctx, R, 1, budget));
        if (key) {
            const ShadowCache::Entry *hit = cache.find(*key);
            if (hit && hit->images.size() == specs.size() &&
                std::abs(hit->size.width() - R.width()) < 0.5 &&
                std::abs(hit->size.height() - R.height()) < 0.5) {
                for (std::size_t i = specs.size(); i-- > 0;)
                    composite(p, a, specs[i], hit->images[i], R);
                return;
            }
        }
    }
    const auto sil = ObjectSilhouette::render(a, padPts, ctx, 1, budget, drawBody);
    if (!sil)
        return;
    std::vector<QImage> images(specs.size());
    bool complete = true;
    for (std::size_t i = specs.size(); i-- > 0;) {
        images[i] =
            build(sil->image, sil->scale, specs[i], sil->scale * B.height(), padPts * sil->scale);
        if (images[i].isNull()) {
            complete = false;
            continue;
        }
        cache.noteRender();
        composite(p, a, specs[i], images[i], sil->rect);
    }
    if (key && complete)
        cache.insert(*key, ShadowCache::Entry{std::move(images), sil->rect.size()});
}

} // namespace pictavo::ObjectShadows
