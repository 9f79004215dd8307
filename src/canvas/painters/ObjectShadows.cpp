#include "canvas/painters/ObjectShadows.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/painters/ShadowCache.h"
#include "document/Annotation.h"
#include "document/paint/Grain.h"
#include "imaging/BoxBlur.h"
#include "imaging/Compositing.h"
#include "imaging/CoverageBounds.h"
#include "imaging/FadedCopies.h"
#include "imaging/GaussianBlur.h"
#include "imaging/Morphology.h"
#include "imaging/ScaledCopies.h"
#include "imaging/ZeroedImage.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

namespace pictavo::ObjectShadows {

namespace {

// The pixel steps shadows are built with. Each takes ARGB32 premultiplied images and coverage
// planes (Grayscale8: one byte a pixel, the shadow's alpha alone) alike and keeps the format.
//
// A shadow whose colour has every channel at 0 or 255 is built on its coverage plane: each
// premultiplied channel of the tinted silhouette is then either 0 or equal to its alpha, every
// step treats channels alike, so tinting the plane at the end gives the very bytes tinting first
// would, with a quarter of the memory traffic.
namespace ShadowPixels {

bool isPlane(const QImage &image) {
    return image.format() == QImage::Format_Grayscale8;
}

int bytesPerPixel(const QImage &image) {
    return isPlane(image) ? 1 : 4;
}

// A clear image (transparent, or 0) of `size` in `format`. The steps' images come from here or,
// when they write every pixel, from writtenImage: large ones are mapped in large pages, so
// writing them costs few page faults.
QImage blank(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    return zeroedImage(size, format);
}

// A plane as a premultiplied white image (every channel equal to the coverage), for the steps
// only the painter does; `coverage` takes it back.
QImage widened(const QImage &plane) {
    QImage out = writtenImage(plane.size());
    if (out.isNull())
        return out;
    // The sizes are read once: QImage's accessors are calls the compiler cannot hoist, and
    // one in a loop's condition keeps the loop from being made wide.
    const int w = plane.width(), h = plane.height();
    for (int y = 0; y < h; ++y) {
        const uchar *in = plane.constScanLine(y);
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = 0x01010101u * in[x];
    }
    return out;
}

// Whether shadows of `colour` can be built on the coverage plane (every channel 0 or 255).
bool buildsOnCoverage(const QColor &colour) {
    const auto pure = [](int c) { return c == 0 || c == 255; };
    return pure(colour.red()) && pure(colour.green()) && pure(colour.blue());
}

// The alpha channel of a premultiplied image as a coverage plane.
QImage coverage(const QImage &premultiplied) {
    QImage out = writtenImage(premultiplied.size(), QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        uchar *row = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = uchar(qAlpha(in[x]));
    }
    return out;
}

// The colour (opaque) wherever the silhouette (ARGB or plane) has coverage, weighted by it: the
// colour composited "source in" the silhouette, in one pass and with the compositor's rounding.
QImage tinted(const QImage &silhouette, const QColor &colour) {
    QImage out = writtenImage(silhouette.size());
    if (out.isNull())
        return out;
    const QRgb c = colour.rgba();
    const auto scale = [](unsigned v, unsigned a) {
        const unsigned t = v * a;
        return (t + (t >> 8) + 0x80) >> 8;
    };
    // One premultiplied pixel per coverage value, so the loop is a table look-up.
    QRgb table[256];
    for (unsigned a = 0; a < 256; ++a)
        table[a] = a == 0     ? 0
                   : a == 255 ? c
                              : qRgba(int(scale(qRed(c), a)), int(scale(qGreen(c), a)),
                                      int(scale(qBlue(c), a)), int(a));
    const bool plane = isPlane(silhouette);
    const int w = out.width(), h = out.height();
    if (plane && buildsOnCoverage(colour)) {
        // Every channel 0 or 255: scaling 255 by a coverage gives the coverage itself, so the
        // table's entry for a is a times a mask of the colour's opaque channels, a loop the
        // compiler makes wide.
        const quint32 mask = 0x01000000u | (qRed(c) ? 0x10000u : 0) | (qGreen(c) ? 0x100u : 0) |
                             (qBlue(c) ? 1u : 0);
        for (int y = 0; y < h; ++y) {
            const uchar *in = silhouette.constScanLine(y);
            QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] = mask * in[x];
        }
        return out;
    }
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        if (plane) {
            const uchar *in = silhouette.constScanLine(y);
            for (int x = 0; x < w; ++x)
                row[x] = table[in[x]];
        } else {
            const QRgb *in = reinterpret_cast<const QRgb *>(silhouette.constScanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] = table[qAlpha(in[x])];
        }
    }
    return out;
}

// `image` drawn through `t` (pixels) onto a clear image of `size`, at `opacity`.
QImage transformed(const QImage &image, const QTransform &t, QSize size, double opacity = 1) {
    const double dx = t.dx(), dy = t.dy();
    if (t.type() <= QTransform::TxTranslate && opacity >= 1 && dx == std::round(dx) &&
        dy == std::round(dy) && std::abs(dx) < size.width() && std::abs(dy) < size.height() &&
        (image.format() == QImage::Format_ARGB32_Premultiplied || isPlane(image)) &&
        image.size() == size) {
        // A whole-pixel move is a copy of rows: the painter would blit the same pixels.
        QImage out = writtenImage(size, image.format());
        if (out.isNull())
            return out;
        const int bpp = bytesPerPixel(image);
        const int ox = int(dx), oy = int(dy);
        const int x0 = std::max(0, ox), x1 = std::min(size.width(), size.width() + ox);
        const int y0 = std::max(0, oy), y1 = std::min(size.height(), size.height() + oy);
        const std::size_t row = std::size_t(bpp) * std::size_t(size.width());
        for (int y = 0; y < size.height(); ++y) {
            uchar *line = out.scanLine(y);
            if (y < y0 || y >= y1) {
                std::memset(line, 0, row);
                continue;
            }
            // Only the margins the move uncovers are cleared; the rest is copied over.
            std::memset(line, 0, std::size_t(bpp * x0));
            std::memcpy(line + bpp * x0, image.constScanLine(y - oy) + bpp * (x0 - ox),
                        std::size_t(bpp * (x1 - x0)));
            std::memset(line + bpp * x1, 0, std::size_t(bpp * (size.width() - x1)));
        }
        return out;
    }
    const bool plane = isPlane(image);
    QImage out = blank(size);
    if (out.isNull())
        return out;
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(opacity);
        p.setTransform(t);
        p.drawImage(0, 0, plane ? widened(image) : image);
    }
    return plane ? coverage(out) : out;
}

// `area` of `source` (ARGB, or a plane) as a new image, its coverage plane when `toPlane`:
// `source` is clear outside `content`, so only that part of it is read.
QImage cutOut(const QImage &source, const QRect &area, const QRect &content, bool toPlane) {
    const bool fromPlane = isPlane(source);
    const bool plane = toPlane || fromPlane;
    QImage out = blank(area.size(), plane ? QImage::Format_Grayscale8
                                          : QImage::Format_ARGB32_Premultiplied);
    const QRect read = content.intersected(area);
    if (out.isNull() || read.isEmpty())
        return out;
    const int alpha = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
    const int bpp = plane ? 1 : 4, sourceBpp = fromPlane ? 1 : 4;
    for (int y = read.top(); y <= read.bottom(); ++y) {
        const uchar *in = source.constScanLine(y) + sourceBpp * read.x();
        uchar *row = out.scanLine(y - area.y()) + bpp * (read.x() - area.x());
        if (plane && !fromPlane) {
            for (int x = 0; x < read.width(); ++x)
                row[x] = in[4 * x + alpha];
        } else {
            std::memcpy(row, in, std::size_t(bpp) * std::size_t(read.width()));
        }
    }
    return out;
}

// Multiplies each row y (top-down) by factor(y), premultiplied channels and alpha alike.
void fadeRows(QImage &image, const std::function<double(int)> &factor) {
    const int bytes = bytesPerPixel(image) * image.width();
    for (int y = 0; y < image.height(); ++y) {
        const double f = std::clamp(factor(y), 0.0, 1.0);
        if (f >= 1)
            continue;
        uchar table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = uchar(int(v * f + 0.5));
        uchar *line = image.scanLine(y);
        for (int x = 0; x < bytes; ++x)
            line[x] = table[line[x]];
    }
}

} // namespace ShadowPixels

using Kind = ShadowSpec::Kind;

QColor shadowColor(const ShadowSpec &spec) {
    const Color c = spec.colorNS();
    return QColor::fromRgbF(float(std::clamp(c.red, 0.0, 1.0)),
                            float(std::clamp(c.green, 0.0, 1.0)),
                            float(std::clamp(c.blue, 0.0, 1.0)), 1);
}

std::string fixed(double v, int decimals) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << (std::isfinite(v) ? v : 0.0);
    return s.str();
}

// A long shadow before its blur: the silhouette swept along (O, Pd), shrinking toward its
// vanishing point by the taper. `source` is the silhouette (ARGB, or already a coverage plane),
// clear outside `drawn` (when not null); it is swept as its coverage plane (`toPlane`) or tinted
// with `tint`. Only the part of the extent the sweep can reach is read, copied and tinted.
struct SweptShadow {
    QImage image; // the part of the extent the sweep (and a blur of `margin`) can reach
    QRect area;   // where that part lies in the extent
};

// The constant alpha Qt's raster engine fades a drawn image by at painter opacity `opacity`: the
// truncated ⌊256 · opacity⌋ scaled to 0 … 255, or 256 (no fading) at full opacity.
int painterAlpha(double opacity) {
    const int intOpacity = int(std::clamp(opacity, 0.0, 1.0) * 256);
    return intOpacity >= 256 ? 256 : intOpacity * 255 >> 8;
}

SweptShadow longShadow(const QImage &source, const QRect &drawn, bool toPlane,
                       const std::optional<QColor> &tint, QSize E, const ShadowSpec &spec,
                       double O, double Pd, double padPx, int margin) {
    using namespace ShadowPixels;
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
    // A tapered step's scale about V.
    const auto scaleAt = [&](int i) { return std::max(1 - t * double(i) / n, 0.02); };
    const auto step = [&](int i) {
        const double f = double(i) / n;
        if (t > 0.001) {
            const double sc = scaleAt(i);
            return QTransform::fromTranslate(-V.x(), -V.y()) * QTransform::fromScale(sc, sc) *
                   QTransform::fromTranslate(V.x(), V.y());
        }
        return QTransform::fromTranslate(O * f, Pd * f);
    };
    const auto fade = [&](int i) {
        return spec.type == Kind::long_ ? 1 - 0.75 * double(i) / n : 1;
    };
    // Tinting keeps the coverage, so the silhouette's bounds are the tinted one's.
    const QRect content = coverageBounds(source, drawn);
    const QRect extent(QPoint(0, 0), E);
    if (content.isEmpty())
        return {blank(QSize(1, 1),
                      toPlane ? QImage::Format_Grayscale8 : QImage::Format_ARGB32_Premultiplied),
                QRect(0, 0, 1, 1)};
    // Every step moves the silhouette along a line, or scales it about V, so the first and last
    // steps bound them all (a scaled step's corners move straight toward V) and the work is done
    // on that part of the extent alone: a step samples alike wherever the picture starts. A
    // tapered sweep is closed (a maximum, then a minimum, of radius closing below) on that part,
    // and the minimum eats in from the part's border: clear room for both keeps it away.
    const double closing = std::clamp((dist + t * diag / 2) / n * 0.5 + 0.5, 0.75, 4.0);
    const int room = margin + 2 + (t > 0.001 ? 2 * int(std::ceil(closing)) + 2 : 0);
    const QRect area = (QRectF(content) | step(n).mapRect(QRectF(content)))
                           .toAlignedRect()
                           .adjusted(-room, -room, room, room)
                           .intersected(extent);
    QImage part = cutOut(source, area, content, toPlane);
    if (tint)
        part = tinted(part, *tint);
    const QRect moved = content.translated(-area.topLeft());
    if (t <= 0.001) {
        // Untapered, every step is a move alone, which the painter draws at the nearest whole
        // pixel (qRound of the move) and fades by the constant alpha of painterAlpha with its
        // rounded byte multiply. So the steps are whole-pixel copies of the silhouette, each faded
        // by that alpha, raised into the maximum directly: the painter's very bytes, without a
        // draw and a scratch image per step.
        std::vector<FadedCopy> copies;
        copies.reserve(std::size_t(n));
        for (int i = 1; i <= n; ++i) {
            const QTransform tr = step(i);
            copies.push_back({QPoint(qRound(tr.dx()), qRound(tr.dy())), painterAlpha(fade(i))});
        }
        const QImage piece = part.copy(moved);
        raiseToFadedCopies(part, piece, moved.topLeft(), copies);
        return {part, area};
    }
    // Tapered, every step is a scale about V, sampled between pixels and faded by the painter's
    // constant alpha: each is sampled over the piece's footprint alone and raised into the
    // maximum directly, instead of a painter's draw of the whole extent per step.
    std::vector<ScaledCopy> copies;
    copies.reserve(std::size_t(n));
    for (int i = 1; i <= n; ++i)
        copies.push_back({scaleAt(i), painterAlpha(fade(i))});
    const QImage piece = part.copy(moved);
    raiseToScaledCopies(part, area.topLeft(), piece, content.topLeft(), E, V, copies);
    part = Morphology::minimum(Morphology::maximum(part, closing), closing);
    return {part, area};
}

// `part` placed at `area` of a clear image of `size`.
QImage placed(const QImage &part, const QRect &area, QSize size) {
    if (part.size() == size && area.topLeft() == QPoint(0, 0))
        return part;
    QImage out = ShadowPixels::blank(size, part.format());
    if (out.isNull())
        return out;
    const int bpp = part.depth() / 8;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(out.scanLine(area.y() + y) + bpp * area.x(), part.constScanLine(y),
                    std::size_t(bpp * area.width()));
    return out;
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

namespace {

// A shadow as the part of M's extent it can reach: `image` (null when none could be made) lies
// at `at` in the extent, which is clear everywhere else.
struct ShadowPart {
    QImage image;
    QPoint at;
};

ShadowPart shadowPart(const QImage &M, double rs, const ShadowSpec &spec, double objHeightPx,
                     double padPx, const QRect &drawn) {
    using namespace ShadowPixels;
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

    const QColor colour = shadowColor(spec);
    // The inner shadow and the ring contour mix the colour with the silhouette itself; every
    // other kind is its coverage, tinted once at the end.
    const bool onPlane = buildsOnCoverage(colour) && spec.type != Kind::inner &&
                         spec.contour != ShadowSpec::Contour::ring;
    const double h = rs * spec.spread;
    const bool spreads = h > 0.5 || h < -0.5;
    // A long shadow reads, and tints, only the part of the extent it reaches.
    const auto longPart = [&](const QImage &source, const QRect &clearOutside) -> ShadowPart {
        const double sigma = a > 0.1 ? std::min(a, 6.0) : 0;
        SweptShadow swept = longShadow(source, clearOutside, onPlane,
                                       onPlane ? std::nullopt : std::optional<QColor>(colour), E,
                                       spec, O, Pd, padPx, int(std::ceil(4 * sigma)) + 1);
        if (sigma > 0)
            swept.image = gblur(swept.image, sigma);
        if (onPlane && !swept.image.isNull())
            swept.image = tinted(swept.image, colour);
        if (swept.image.isNull())
            return {};
        return {swept.image, swept.area.topLeft()};
    };
    const bool isLong = spec.type == Kind::long_ || spec.type == Kind::longSolid;
    if (isLong && !spreads)
        return longPart(M.convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
    QImage S = onPlane ? coverage(M) : M.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (h > 0.5)
        S = Morphology::maximum(S, std::min(h, 120.0));
    else if (h < -0.5)
        S = Morphology::minimum(S, std::min(-h, 120.0));
    const QImage C = onPlane || isLong ? S : tinted(S, colour);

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
        big.fill(colour);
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
    case Kind::longSolid:
        return longPart(C, QRect()); // spread over the whole extent
    }
    if (onPlane && !out.isNull())
        out = tinted(out, colour);
    if (out.size() != E)
        out = out.copy(0, 0, E.width(), E.height());
    return {out, QPoint(0, 0)};
}

} // namespace

QImage build(const QImage &M, double rs, const ShadowSpec &spec, double objHeightPx, double padPx,
             const QRect &drawn) {
    const ShadowPart part = shadowPart(M, rs, spec, objHeightPx, padPx, drawn);
    if (part.image.isNull())
        return {};
    // A long shadow reaches only a corner of its wide pad; the rest of the whole stays memory
    // that is never written.
    return placed(part.image, QRect(part.at, part.image.size()), M.size());
}

namespace {

// Where the extent's corner lands on the device when an extent of E pixels laid over R
// (document coordinates) is drawn one device pixel per pixel at a whole-pixel position: the draw
// is then a copy of pixels, a part's the same as the whole's. Nothing when the painter samples
// between pixels: it works its positions out from the mapping of what it is given, so a part
// must be drawn as the whole extent for its pixels to be the whole's.
std::optional<QPoint> wholePixelCorner(const QPainter &p, const QRectF &R, QSize E) {
    const QTransform m = p.deviceTransform();
    if (m != p.worldTransform() || m.type() > QTransform::TxScale)
        return std::nullopt;
    const QPointF corner = m.map(R.topLeft());
    if (m.m11() * R.width() != E.width() || m.m22() * R.height() != E.height() ||
        corner.x() != std::round(corner.x()) || corner.y() != std::round(corner.y()))
        return std::nullopt;
    return corner.toPoint();
}

// Whether a shadow of `spec` can be drawn by `p` as the part of its extent it reaches, or must be
// placed in the extent first: when the painter samples between pixels, and for the grain, whose
// tiles start at the extent's corner.
bool drawnAsPart(const QPainter &p, const ShadowSpec &spec, const QRectF &R, QSize E) {
    return spec.grain <= 0.001 && wholePixelCorner(p, R, E);
}

// The shadows of `entry` that `p` cannot draw as parts placed in their extents: true when any was.
bool placeParts(ShadowCache::Entry &entry, const QPainter &p, const std::vector<ShadowSpec> &specs,
                const QRectF &R) {
    bool any = false;
    for (std::size_t i = 0; i < specs.size() && i < entry.offsets.size(); ++i) {
        QImage &image = entry.images[i];
        if (image.isNull() || image.size() == entry.extent ||
            drawnAsPart(p, specs[i], R, entry.extent))
            continue;
        image = placed(image, QRect(entry.offsets[i], image.size()), entry.extent);
        entry.offsets[i] = QPoint(0, 0);
        any = true;
    }
    return any;
}

// Draws `image`, the part at `at` of an extent of E pixels laid over R (document coordinates),
// as drawnAsPart allows it (else placed in its extent).
void composite(QPainter &p, const Annotation &a, const ShadowSpec &spec, const QImage &image,
               QPoint at, QSize E, const QRectF &R) {
    const double alpha = std::clamp(a.opacity * spec.opacity, 0.0, 1.0);
    if (alpha <= 0.001 || image.isNull())
        return;
    QImage shown = image;
    const std::optional<QPoint> corner =
        image.size() == E || spec.grain > 0.001 ? std::nullopt : wholePixelCorner(p, R, E);
    if (image.size() != E && !corner) {
        shown = placed(image, QRect(at, image.size()), E);
        if (shown.isNull())
            return;
    }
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
    if (shown.size() == E) {
        p.drawImage(R, shown);
    } else {
        p.setTransform(QTransform::fromTranslate(corner->x(), corner->y()));
        p.drawImage(at, shown);
    }
    p.restore();
}

} // namespace

void draw(QPainter &p, const Annotation &a, std::optional<std::int64_t> /*index*/,
          const std::vector<ShadowSpec> &specs, ShadowPhase phase, ShadowCache &cache,
          std::int64_t revision, const BodyDrawer &drawBody, std::optional<double> buildScale) {
    if (specs.empty() || !p.isActive())
        return;
    const QRectF B = AnnotationGeometry::annotationBounds(a);
    const double padPts = pad(a, specs);
    const double ctx = buildScale.value_or(ObjectSilhouette::contextScale(&p));
    constexpr double budget = 40'000'000;
    std::optional<std::string> key;
    if (a.videoObjectPath.isEmpty()) {
        const QRectF R = ObjectSilhouette::area(a, padPts);
        if (R.width() > 0.5 && R.height() > 0.5)
            key = cacheKey(a, revision, specs, phase, R,
                           ObjectSilhouette::scaleFor(ctx, R, 1, budget));
        if (key) {
            const std::optional<ShadowCache::Entry> hit = cache.find(*key);
            if (hit && hit->images.size() == specs.size() && hit->offsets.size() == specs.size() &&
                std::abs(hit->size.width() - R.width()) < 0.5 &&
                std::abs(hit->size.height() - R.height()) < 0.5) {
                ShadowCache::Entry shown = *hit;
                // Kept placed from now on, so that redraws at this mapping do not place them again.
                if (placeParts(shown, p, specs, R))
                    cache.insert(*key, shown);
                for (std::size_t i = specs.size(); i-- > 0;)
                    composite(p, a, specs[i], shown.images[i], shown.offsets[i], shown.extent, R);
                return;
            }
        }
    }
    const auto sil = ObjectSilhouette::render(a, padPts, ctx, 1, budget, drawBody);
    if (!sil)
        return;
    // Each shadow is kept as the part of the extent it reaches where the painter can draw it so:
    // a long shadow's whole extent is mostly its wide, empty pad.
    ShadowCache::Entry built{std::vector<QImage>(specs.size()), sil->rect.size(),
                             std::vector<QPoint>(specs.size()), sil->image.size()};
    bool complete = true;
    for (std::size_t i = specs.size(); i-- > 0;) {
        ShadowPart part = shadowPart(sil->image, sil->scale, specs[i], sil->scale * B.height(),
                                     padPts * sil->scale, sil->drawn);
        if (part.image.isNull()) {
            complete = false;
            continue;
        }
        built.images[i] = std::move(part.image);
        built.offsets[i] = part.at;
        cache.noteRender();
    }
    placeParts(built, p, specs, sil->rect);
    for (std::size_t i = specs.size(); i-- > 0;)
        composite(p, a, specs[i], built.images[i], built.offsets[i], built.extent, sil->rect);
    if (key && complete)
        cache.insert(*key, std::move(built));
}

} // namespace pictavo::ObjectShadows
