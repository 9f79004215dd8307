#include "canvas/painters/AutoContrast.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/painters/BelowSource.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::AutoContrast {

namespace {

constexpr double kLightText = 0.55;
// Text sits on about this many sample pixels along its longer side.
constexpr double kSamplePixels = 80;
// Without a window to ask, the backdrop is sampled as on a 2x screen.
constexpr double kBackingScale = 2;

bool isFillableShape(Tool t) {
    return t == Tool::highlight || ToolInfo::isShape(t);
}

double clamp01(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

} // namespace

double luminance(const Color &c) {
    if (!std::isfinite(c.red) || !std::isfinite(c.green) || !std::isfinite(c.blue))
        return 0; // no device form
    return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
}

Color autoContrastColor(const Color &c) {
    const double r = clamp01(c.red), g = clamp01(c.green), b = clamp01(c.blue);
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double v = std::max({r, g, b});
    const double s = v > 0 ? (v - std::min({r, g, b})) / v : 0;
    // The hue in sixths, in double from the components: a float hue lands beside a sector
    // boundary (yellow a hair past 1/6) and shifts the result by one 8-bit step.
    const double chroma = v - std::min({r, g, b});
    double h6 = 0; // grey: any hue, saturation decides
    if (chroma > 0) {
        if (v == r)
            h6 = (g - b) / chroma;
        else if (v == g)
            h6 = (b - r) / chroma + 2;
        else
            h6 = (r - g) / chroma + 4;
        if (h6 < 0)
            h6 += 6;
    }
    double s2, v2;
    if (y >= 0.5) {
        s2 = std::min(s * 1.15 + 0.05, 1.0);
        v2 = std::max(v * 0.3, 0.12);
    } else {
        s2 = s * 0.5;
        v2 = v <= 0.25 ? 0.85 : std::min(v + 0.6, 1.0);
    }
    // HSV to RGB in double precision (QColor rounds to 16 bits).
    const int sector = std::min(int(h6), 5);
    const double f = h6 - sector;
    const double p = v2 * (1 - s2), q = v2 * (1 - s2 * f), t = v2 * (1 - s2 * (1 - f));
    switch (sector) {
    case 0:
        return Color::rgba(v2, t, p);
    case 1:
        return Color::rgba(q, v2, p);
    case 2:
        return Color::rgba(p, v2, t);
    case 3:
        return Color::rgba(p, q, v2);
    case 4:
        return Color::rgba(t, p, v2);
    default:
        return Color::rgba(v2, p, q);
    }
}

Color autoContrastTextColor(const Annotation &a, const CanvasDocument &document,
                            BelowSource *below) {
    const Color black = Color::rgba(0, 0, 0), white = Color::rgba(1, 1, 1);
    if (a.filled)
        return luminance(a.fillColor ? *a.fillColor : a.color) > kLightText ? black : white;
    const auto l = bgLuminanceUnder(document, AnnotationGeometry::annotationBounds(a), below);
    return !l || *l > kLightText ? black : white;
}

namespace {

// The pixel size bgLuminanceUnder samples a box at; none when it is too large to draw.
std::optional<QSize> contrastSampleSize(const QRectF &r) {
    const double k = sampleDensity(r);
    const double pw = std::max(std::round(r.width() * k), 1.0);
    const double ph = std::max(std::round(r.height() * k), 1.0);
    if (pw * ph > 80'000'000)
        return std::nullopt;
    // An image of (pw, ph) / scale points at the backing scale is pw x ph pixels.
    const double bs = kBackingScale;
    return QSize(std::max(int(std::round(pw / bs * bs)), 1),
                 std::max(int(std::round(ph / bs * bs)), 1));
}

// A transparent picture of the size bgLuminanceUnder samples `r` at; a null one for a box not
// wider and taller than 1 point or too large to draw.
QImage contrastSampleImage(const QRectF &r) {
    if (!(r.width() > 1 && r.height() > 1))
        return QImage();
    const auto size = contrastSampleSize(r);
    if (!size)
        return QImage();
    QImage image(*size, QImage::Format_RGBA8888_Premultiplied);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

// Every 4-byte position of the bits, padding included, as red, green, blue.
std::optional<double> meanSampleLuminance(const QImage &image) {
    const uchar *bytes = image.constBits();
    const qsizetype n = image.sizeInBytes();
    double sum = 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i + 2 < n; i += 4, ++count)
        sum += 0.299 * bytes[i] + 0.587 * bytes[i + 1] + 0.114 * bytes[i + 2];
    if (count == 0)
        return std::nullopt;
    return sum / double(count) / 255;
}

// Draws the backdrop (capture, or the framed backdrop by `below`) with `p` in document points;
// false when a framed backdrop has nobody to draw it.
bool drawBackdropInDocumentPoints(QPainter &p, const CanvasDocument &document, BelowSource *below) {
    const CapturedImage &capture = document.image();
    const CanvasFraming &f = document.framing;
    if (f.bgKind == BGKind::none && !document.hasFraming() && !capture.isBlankCanvas) {
        p.drawImage(QRectF(QPointF(0, 0), capture.pointSize), capture.cgImage);
        return true;
    }
    // The framed backdrop without annotations, drawn from canvas points into document
    // space by the renderer that runs this painter.
    if (!below)
        return false;
    const BGLayout layout = document.layout();
    const double scale = layout.contentScale > 0 ? layout.contentScale : 1;
    const QPointF origin =
        document.effectiveContentRect().topLeft() - layout.image.topLeft() / scale;
    p.translate(origin);
    p.scale(1 / scale, 1 / scale);
    below->drawFramedBackdrop(p);
    return true;
}

} // namespace

double sampleDensity(const QRectF &bbox) {
    return std::clamp(kSamplePixels / std::max(bbox.width(), bbox.height()), 0.02, 2.0);
}

std::optional<double> bgLuminanceUnder(const CanvasDocument &document, const QRectF &r,
                                       BelowSource *below) {
    QImage image = contrastSampleImage(r);
    if (image.isNull())
        return std::nullopt;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(image.width() / r.width(), image.height() / r.height());
        p.translate(-r.topLeft());
        if (!drawBackdropInDocumentPoints(p, document, below))
            return std::nullopt;
    }
    return meanSampleLuminance(image);
}

std::optional<BackdropPicture> renderBackdrop(const CanvasDocument &document, BelowSource *below,
                                              const QRectF &area, double pixelsPerPoint) {
    const QSize size(int(std::ceil(area.width() * pixelsPerPoint)),
                     int(std::ceil(area.height() * pixelsPerPoint)));
    if (size.isEmpty() || double(size.width()) * size.height() > 80'000'000)
        return std::nullopt;
    BackdropPicture picture;
    const CapturedImage &capture = document.image();
    const bool plain =
        document.framing.bgKind == BGKind::none && !document.hasFraming() && !capture.isBlankCanvas;
    if (plain && !capture.cgImage.isNull() && capture.pointSize.width() > 0 &&
        capture.pointSize.height() > 0) {
        // The capture is its own backdrop: read at its own pixels, as each box would be.
        picture.image = capture.cgImage.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        picture.rect = QRectF(QPointF(0, 0), capture.pointSize);
        return picture;
    }
    // The framed backdrop ends at the canvas's edges: only the part of `area` on it is drawn.
    const BGLayout layout = document.layout();
    const double scale = layout.contentScale > 0 ? layout.contentScale : 1;
    const QPointF origin =
        document.effectiveContentRect().topLeft() - layout.image.topLeft() / scale;
    const QRectF drawn = area.intersected(QRectF(origin, layout.canvas / scale));
    const QSize pixels(int(std::ceil(drawn.width() * pixelsPerPoint)),
                       int(std::ceil(drawn.height() * pixelsPerPoint)));
    if (pixels.isEmpty())
        return std::nullopt;
    picture.image = QImage(pixels, QImage::Format_RGBA8888_Premultiplied);
    if (picture.image.isNull())
        return std::nullopt;
    picture.image.fill(Qt::transparent);
    picture.rect = QRectF(
        drawn.topLeft(), QSizeF(pixels.width() / pixelsPerPoint, pixels.height() / pixelsPerPoint));
    QPainter p(&picture.image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(pixelsPerPoint, pixelsPerPoint);
    p.translate(-drawn.topLeft());
    if (!drawBackdropInDocumentPoints(p, document, below))
        return std::nullopt;
    return picture;
}

std::optional<double> bgLuminanceIn(const BackdropPicture &picture, const QRectF &r) {
    QImage image = picture.image.isNull() ? QImage() : contrastSampleImage(r);
    if (image.isNull())
        return std::nullopt;
    const QRectF common = r.intersected(picture.rect);
    if (!common.isEmpty()) {
        // Only the part of the picture under the box is drawn, into where it falls in the box.
        const double sx = image.width() / r.width(), sy = image.height() / r.height();
        const double px = picture.image.width() / picture.rect.width();
        const double py = picture.image.height() / picture.rect.height();
        const QRectF target((common.x() - r.x()) * sx, (common.y() - r.y()) * sy,
                            common.width() * sx, common.height() * sy);
        const QRectF source((common.x() - picture.rect.x()) * px,
                            (common.y() - picture.rect.y()) * py, common.width() * px,
                            common.height() * py);
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture.image, source);
    }
    return meanSampleLuminance(image);
}

namespace {

// The fill of the nearest filled shape among the first `top` annotations whose bounds hold the
// centre of `bounds`, else the backdrop under `bounds` (0.5 when it cannot be measured).
double luminanceUnderBox(const CanvasDocument &document, const QRectF &bounds, std::int64_t top,
                         const std::function<QRectF(std::int64_t)> &boundsOf,
                         const std::function<std::optional<double>(const QRectF &)> &backdrop) {
    const auto &list = document.annotations();
    const QPointF c = bounds.center();
    for (std::int64_t j = top - 1; j >= 0; --j) {
        const Annotation &below = list[std::size_t(j)];
        if (below.filled && isFillableShape(below.tool) && boundsOf(j).contains(c))
            return luminance(below.fillColor ? *below.fillColor : below.color);
    }
    return backdrop(bounds).value_or(0.5);
}

} // namespace

double effectiveBGLuminance(const CanvasDocument &document, std::int64_t index,
                            const std::function<QRectF(std::int64_t)> &boundsOf,
                            const std::function<std::optional<double>(const QRectF &)> &backdrop) {
    if (index < 0 || std::size_t(index) >= document.annotations().size())
        return 0.5;
    return luminanceUnderBox(document, boundsOf(index), index, boundsOf, backdrop);
}

double effectiveBGLuminance(const CanvasDocument &document, const Annotation &a, std::int64_t index,
                            BelowSource *below) {
    const auto &list = document.annotations();
    return luminanceUnderBox(
        document, AnnotationGeometry::annotationBounds(a),
        std::clamp<std::int64_t>(index, 0, std::int64_t(list.size())),
        [&list](std::int64_t j) {
            return AnnotationGeometry::annotationBounds(list[std::size_t(j)]);
        },
        [&document, below](const QRectF &r) { return bgLuminanceUnder(document, r, below); });
}

} // namespace pictavo::AutoContrast
