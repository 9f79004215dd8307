/*
 * Builds sample annotations for shape styles, line styles and annotation presets, and rasterizes
 * them on a dark tile. Each public render function first makes its sample, where the style or
 * preset is put on fixed geometry and its sizes are then scaled and limited to the tile. The
 * sample goes to renderSample, which has rasterizeSwatch prepare the bitmap and lets the canvas
 * renderer draw into it. The samples are separate values, so the style or preset passed in is not
 * changed.
 */
#include "kit/swatches/StyleSwatch.h"

#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/Annotation.h"
#include "document/presets/LineStyle.h"
#include "document/presets/ShapeStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo::StyleSwatch {

namespace {

constexpr double kTileCorner = 5;
constexpr double kTileWhite = 0.16;

// These are starting values: whatever a style's apply leaves alone keeps them.
Annotation sample(Tool tool, QPointF start, QPointF end) {
    Annotation a(tool, start, end, Color::rgba(0, 0, 0));
    a.lineWidth = 3;
    a.smoothing = 0.5;
    a.fontSize = 24;
    a.opacity = 1;
    return a;
}

// Shadows and halftone screens shrink with the tile, t = min(tile scale, 1).
void shrinkEffects(Annotation &a, double t) {
    // The strength is capped at 0.4 whatever the tile's size.
    a.shadowStrength = std::min(a.shadowStrength, 0.4);
    for (ShadowSpec &s : a.shadows) {
        // The factor is 2t: a tile 45 wide has t = 0.3, so an offset of 10 becomes 6, while at 75
        // wide (t = 0.5) it stays 10.
        s.offsetX *= 2 * t;
        s.offsetY *= 2 * t;
        s.blur *= 2 * t;
        s.spread *= 2 * t;
    }
    // Dots do not go below 2.5: at t = 0.3 a dot of 3 would come to 1.8 and is held at 2.5.
    if (a.halftoneOn)
        a.halftoneDotSize = std::max(2 * t * a.halftoneDotSize, 2.5);
}

QImage renderSample(const Annotation &a, QSizeF size, const PainterSet &painters,
                    std::optional<double> windowScale) {
    return rasterizeSwatch(size, backingScale(windowScale), [&](QPainter &p) {
        QPainterPath tile;
        tile.addRoundedRect(QRectF(QPointF(0, 0), size), kTileCorner, kTileCorner);
        p.fillPath(tile, QColor::fromRgbF(kTileWhite, kTileWhite, kTileWhite, 1));
        // The renderer is built on a document, but the sample is handed to it directly, so one
        // empty document serves all calls.
        static const CanvasDocument empty(CapturedImage{QImage(), QSizeF(1, 1), true});
        const CanvasViewState view;
        // The caches live for one call, so nothing cached for one swatch reaches the next.
        RenderCaches caches;
        CanvasRenderer renderer(empty, view, caches, painters);
        renderer.drawAnnotation(p, a, QRectF(QPointF(0, 0), size), std::nullopt);
    });
}

} // namespace

double backingScale(std::optional<double> windowScale) {
    // A NaN or infinite scale counts as unknown and gives 2; 0.5 is raised to 1 and 1.5 stays.
    return windowScale && std::isfinite(*windowScale) ? std::max(*windowScale, 1.0) : 2.0;
}

QImage rasterizeSwatch(QSizeF size, double scale, const std::function<void(QPainter &)> &body) {
    const double w = std::max(std::round(size.width() * scale), 1.0);
    const double h = std::max(std::round(size.height() * scale), 1.0);
    // Written as a negated <= so that a NaN size is refused too. It must come before the casts
    // below, since converting a double that does not fit an int is undefined.
    if (!(w * h <= 64'000'000))
        return {};
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is changed and returned.
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.scale(scale, scale);
        body(p);
    }
    // Set only after painting: a painter opened on an image with a pixel ratio applies that ratio
    // itself, and together with p.scale the drawing would be scaled twice.
    image.setDevicePixelRatio(scale);
    return image;
}

Annotation shapeSwatchSample(const ShapeStyle &style, QSizeF size) {
    const double w = size.width(), h = size.height();
    Annotation a = sample(Tool::rect, {7, 6}, {w - 9, h - 10});
    // The style goes on first, because the shrinking works on the sizes it sets.
    style.apply(a);
    shrinkShapeSample(a, size);
    return a;
}

void shrinkShapeSample(Annotation &a, QSizeF size) {
    const double w = size.width(), h = size.height();
    // On a tile 76 x 50, k = 60 / 120 = 0.5, so an outline of 4 becomes 2, and no outline exceeds
    // 50 * 0.22 = 11.
    const double k = (w - 16) / 120, m = std::min(w, h) / 2;
    a.outlineWidth = std::min(h * 0.22, k * a.outlineWidth);
    a.outline2Width = std::min(h * 0.22, k * a.outline2Width);
    // The height limit is applied last, so on a very low tile it wins over the minimum of 0.8.
    a.lineWidth = std::min(h * 0.3, std::max(k * a.lineWidth, 0.8));
    a.cornerRadius = std::min(m, std::max(k * a.cornerRadius, 0.0));
    for (double &r : a.cornerRadii)
        if (r >= 0)
            r = std::min(m, k * r); // negative entries mean "the shared radius" and stay
    shrinkEffects(a, std::min(w / 150, 1.0));
}

Annotation lineSwatchSample(const LineStyle &style, QSizeF size) {
    const double w = size.width(), h = size.height();
    // With y down, going from 0.62 to 0.38 of the height makes the line rise: from 31 to 19 on a
    // tile 50 high.
    Annotation a = sample(Tool::line, {8, h * 0.62}, {w - 8, h * 0.38});
    style.apply(a);
    const double g = w / 150;
    a.lineWidth = std::min(h * 0.28, std::max(g * a.lineWidth, 0.8));
    // Limited by the line width already shrunk above, so the order of these two lines matters.
    a.outlineWidth = std::min(0.9 * a.lineWidth, g * a.outlineWidth);
    // An end width of 0.01 or less is left as it is; the minimum of 0.8 would otherwise turn it
    // into a visible width.
    if (a.widthEnd > 0.01)
        a.widthEnd = std::min(h * 0.28, std::max(g * a.widthEnd, 0.8));
    // The wave scales by 2g, so a tile 75 wide keeps the amplitude unless it exceeds a fifth of
    // the height.
    a.waveAmplitude = std::min(h * 0.2, 2 * g * a.waveAmplitude);
    shrinkEffects(a, std::min(g, 1.0));
    return a;
}

Annotation presetSwatchSample(const Annotation &preset, Tool tool, QSizeF size) {
    const double w = size.width(), h = size.height();
    Annotation a = preset;
    a.tool = tool;
    // The sample is always upright, whatever rotation the preset carries.
    a.rotation = 0;
    const bool line = tool == Tool::arrow || tool == Tool::line || tool == Tool::leader ||
                      tool == Tool::curve || tool == Tool::pencil;
    if (line) {
        a.start = {6, h * 0.66};
        a.end = {w - 6, h * 0.34};
        // The copied points are dropped, leaving the new start and end to place the line.
        a.points.clear();
    } else {
        a.start = {4, 4};
        a.end = {w - 4, h - 4};
    }
    if (tool == Tool::text || tool == Tool::callout) {
        a.text = QStringLiteral("Aa");
        a.fontSize = std::min(a.fontSize, h * 0.5);
    }
    const double g = w / 150;
    // shrinkShapeSample scales this width again: on a 100 x 50 tile a width of 6 becomes 4 here (g
    // = 2/3) and 2.8 there (k = 0.7).
    a.lineWidth = std::min(h * 0.2, std::max(g * a.lineWidth, 0.8));
    shrinkShapeSample(a, size);
    return a;
}

QImage renderPresetSwatch(const Annotation &preset, Tool tool, QSizeF size,
                          const PainterSet &painters, std::optional<double> windowScale) {
    return renderSample(presetSwatchSample(preset, tool, size), size, painters, windowScale);
}

QImage renderShapeStyleSwatch(const ShapeStyle &style, QSizeF size, const PainterSet &painters,
                              std::optional<double> windowScale) {
    return renderSample(shapeSwatchSample(style, size), size, painters, windowScale);
}

QImage renderLineStyleSwatch(const LineStyle &style, QSizeF size, const PainterSet &painters,
                             std::optional<double> windowScale) {
    return renderSample(lineSwatchSample(style, size), size, painters, windowScale);
}

} // namespace pictavo::StyleSwatch
