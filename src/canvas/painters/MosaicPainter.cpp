#include "canvas/painters/MosaicPainter.h"

#include "canvas/painters/BelowSource.h"
#include "canvas/painters/HalftoneStylize.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "imaging/Crystallize.h"
#include "imaging/GaussianBlur.h"
#include "imaging/HexagonalPixellate.h"
#include "imaging/Pixellate.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

namespace pictavo::MosaicPainter {

namespace {

double strength(double scale) {
    return scale > 0 ? scale : defaultScale;
}

double gaussianRadius(double s) {
    return std::max(0.65 * s, 4.0);
}

// The halftone screen is centred on the picture below and its fade spans all of it, so the
// filter takes the whole picture; the key names every field the filter reads.
std::pair<std::string, BelowSource::Filter> halftoneFilter(const Annotation &a) {
    const HalftoneSettings h = HalftoneStylize::settings(a);
    return {"halftone " + HalftoneStylize::settingsKey(h), [h](const QImage &image, QPointF) {
                return applyHalftoneFilter(image, h, false, false).value_or(QImage());
            }};
}

std::string filterKey(std::int64_t style, double s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "mosaic %lld %.6g", static_cast<long long>(style), s);
    return buf;
}

} // namespace

QImage applyMosaicFilter(const QImage &image, std::int64_t style, double scale, QPointF centre) {
    if (image.isNull())
        return {};
    const double s = strength(scale);
    switch (style) {
    case 1:
        return GaussianBlur::apply(image, gaussianRadius(s), EdgeMode::extend);
    case 2:
        return HexagonalPixellate::apply(image, 0.85 * s, centre);
    case 3:
        // Every crystal averages only the pixels inside the image: the edge needs no extension.
        return Crystallize::apply(image, 0.9 * s, centre);
    default:
        return Pixellate::apply(image, s, centre);
    }
}

QRectF filterRegion(const QRectF &box, const QRectF &bounds, std::int64_t style, double scale) {
    const double s = strength(scale);
    // How far from a pixel the filter reads (cells that reach into the box are taken whole),
    // and the grid the region's corner keeps to.
    double reach = 0;
    double align = 1;
    switch (style) {
    case 1: {
        const double sigma = std::min(gaussianRadius(s), GaussianBlur::maxSigma);
        reach = std::ceil(4 * sigma) + 2;
        if (sigma > GaussianBlur::exactSigmaLimit) {
            // Large radii are blurred on a reduced copy: keep its blocks where they would be.
            align = std::max(2.0, std::floor(sigma / 8));
            reach += 3 * align;
        }
        break;
    }
    case 2:
        reach = 2 * 0.85 * s + 2;
        break;
    case 3:
        reach = 8 * 0.9 * s + 2; // a crystal lies within about 3.6 radii of its seed
        break;
    case 4: // the whole picture: the screen's centre and fade are the picture's
        reach = std::max(bounds.width(), bounds.height()) + 1;
        break;
    default:
        reach = s + 2;
        break;
    }
    const double W = std::max(std::round(bounds.width()), 1.0);
    const double H = std::max(std::round(bounds.height()), 1.0);
    const auto span = [&](double lo, double hi, double origin, double extent) {
        double a = std::floor(lo - origin - reach);
        a = std::floor(a / align) * align;
        const double b = std::ceil(hi - origin + reach);
        return std::make_pair(std::clamp(a, 0.0, extent), std::clamp(b, 0.0, extent));
    };
    const auto [x0, x1] = span(box.left(), box.right(), bounds.left(), W);
    const auto [y0, y1] = span(box.top(), box.bottom(), bounds.top(), H);
    if (!(x1 > x0) || !(y1 > y0))
        return {};
    return QRectF(bounds.left() + x0, bounds.top() + y0, x1 - x0, y1 - y0);
}

void drawMosaic(const PaintCall &c) {
    const Annotation &a = c.annotation;
    const QRectF box = QRectF(a.start, a.end).normalized();
    if (!(box.width() >= 1) || !(box.height() >= 1))
        return;
    QPainter &p = c.painter;
    p.save();
    const double r =
        std::max(std::min(a.cornerRadius, std::min(box.width(), box.height()) / 2), 0.0);
    QPainterPath clip;
    clip.addRoundedRect(box, r, r);
    p.setClipPath(clip, Qt::IntersectClip);
    std::optional<QImage> image;
    QRectF region;
    if (c.below) {
        // An annotation being drawn that is not in the list yet sees all of them.
        const std::int64_t upTo =
            c.index ? *c.index : std::int64_t(c.document.annotations().size());
        const double s = strength(a.blurPixelScale);
        const std::int64_t style = a.mosaicStyle;
        region = filterRegion(box, c.rect, style, s);
        std::string key;
        BelowSource::Filter filter;
        if (style == 4) {
            std::tie(key, filter) = halftoneFilter(a);
        } else {
            key = filterKey(style, s);
            filter = [style, s](const QImage &image, QPointF origin) {
                return applyMosaicFilter(image, style, s, origin);
            };
        }
        if (!region.isEmpty()) {
            image = c.below->mosaicBelowImage(upTo, c.rect, region, key, filter);
            if (!image)
                image = c.below->baseRegionImage(c.rect, region, key, filter);
        }
    }
    if (image) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(p.opacity() * std::clamp(c.alpha, 0.0, 1.0));
        // Opaque boxes replace what they cover, transparency included.
        p.setCompositionMode(c.alpha >= 0.999 ? QPainter::CompositionMode_Source
                                              : QPainter::CompositionMode_SourceOver);
        p.drawImage(region, *image);
    }
    p.restore();
}

} // namespace pictavo::MosaicPainter
