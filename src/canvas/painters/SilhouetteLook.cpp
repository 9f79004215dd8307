/*
 * Fills the shape of a picture with one colour or a linear gradient, in two cached steps.
 * SilhouetteLook::image first finds or cuts the mask, keyed by a hash of the encoded bytes and the
 * source, then finds or paints the tint, whose key extends the mask's key with the colour and
 * gradient keys. A null result is not cached, so the next call tries again.
 */
#include "canvas/painters/SilhouetteLook.h"

#include "document/Annotation.h"
#include "document/paint/LinearGradients.h"

#include <QByteArray>
#include <QHash>
#include <QPainter>
#include <cmath>

namespace pictavo {

namespace {

// Seventeen significant digits tell any two different finite doubles apart, so colours that are
// merely close do not share a key.
std::string number(double v) {
    return QString::number(v, 'g', 17).toStdString();
}

QColor qColour(const Color &c) {
    const auto clamp01 = [](double v) {
        // std::clamp hands a NaN back unchanged, so non-finite channels are turned into 0 first.
        return float(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0);
    };
    return QColor::fromRgbF(clamp01(c.red), clamp01(c.green), clamp01(c.blue), clamp01(c.alpha));
}

// The subject of the picture. Background removal finds no subject on this platform yet, so
// source 0 has none and the plain picture is drawn.
QImage subjectMask(const QImage &picture, std::int64_t source) {
    if (source == 0)
        return {};
    // For other sources the picture's own alpha serves as the mask.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The fill colour: black when absent or not representable.
Color silhouetteColour(const Annotation &a) {
    const Color black = Color::rgba(0, 0, 0, 1);
    if (!a.silhouetteColor)
        return black;
    const Color &c = *a.silhouetteColor;
    // One non-finite channel replaces the whole colour, alpha included, with opaque black. The key
    // and the fill both take the colour from here, so they agree.
    const bool finite = std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) &&
                        std::isfinite(c.alpha);
    return finite ? c : black;
}

} // namespace

std::string SilhouetteLook::colourKey(const Annotation &a) {
    const std::vector<double> c = silhouetteColour(a).rgbaComponents();
    std::string key;
    for (std::size_t i = 0; i < c.size(); ++i)
        key += (i ? "," : "") + number(c[i]);
    return key;
}

std::string SilhouetteLook::gradientKey(const Annotation &a) {
    if (a.silhouetteGradientStops.empty())
        return "solid";
    std::string key;
    for (std::size_t i = 0; i < a.silhouetteGradientStops.size(); ++i) {
        const GradientStop &s = a.silhouetteGradientStops[i];
        key += i ? "," : "";
        key += "[";
        for (std::size_t k = 0; k < s.rgba.size(); ++k)
            key += (k ? "," : "") + number(s.rgba[k]);
        key += "]@" + number(s.loc);
    }
    // Angles 45.2 and 45.9 both end the key in "|45". The clamp keeps the cast within the range of
    // long long, and a non-finite angle counts as 0.
    const double angle = a.silhouetteGradientAngle;
    // Angles that differ only in their fraction share one image.
    const long long whole =
        std::isfinite(angle) ? (long long)std::clamp(std::trunc(angle), -1e15, 1e15) : 0;
    return key + "|" + std::to_string(whole);
}

QImage SilhouetteLook::image(const Annotation &a, const QImage &picture, const QByteArray &png) {
    const std::string base = std::to_string(qHash(png)) + "|" + std::to_string(a.silhouetteSource);
    QImage mask;
    if (const std::optional<ShadowCache::Entry> hit = masks_.find(base)) {
        mask = hit->images.front();
    } else {
        // The picture is needed only when the mask is not cached yet.
        if (picture.isNull())
            return {};
        mask = subjectMask(picture, a.silhouetteSource);
        if (mask.isNull())
            return {};
        masks_.noteRender();
        masks_.insert(base, {{mask}, QSizeF(picture.size())});
    }
    const std::string tintKey = base + "|" + colourKey(a) + "|" + gradientKey(a);
    if (const std::optional<ShadowCache::Entry> hit = tints_.find(tintKey))
        return hit->images.front();
    if (mask.width() < 1 || mask.height() < 1)
        return {};

    // A new QImage starts with undefined pixels, so it is cleared before anything is blended onto
    // it.
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is stored and returned.
        QPainter p(&tinted);
        const QRectF all(0, 0, mask.width(), mask.height());
        const auto &stops = a.silhouetteGradientStops;
        // A gradient needs two stops; a single stop is a solid fill in that stop's colour and
        // overrides silhouetteColor.
        if (stops.size() >= 2)
            LinearGradients::draw(p, GradientSpec{stops}, all, a.silhouetteGradientAngle);
        else if (stops.size() == 1)
            p.fillRect(all, qColour(Color::fromRGBA(stops.front().rgba)));
        else
            p.fillRect(all, qColour(silhouetteColour(a)));
        // The fill survives only where the mask is opaque.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(all, mask);
    }
    tints_.noteRender();
    tints_.insert(tintKey, {{tinted}, QSizeF(picture.size())});
    return tinted;
}

} // namespace pictavo
