/*
 * Repaints an annotation in an inverted colour where the backdrop resembles it. The drawing
 * functions for areas, glyphs and text outlines share one path: render the backdrop, turn it into
 * a mask with smartInvertMask, then composite the inverted paint through that mask in an offscreen
 * layer. In mode 1 the normal paint goes down first, and without a backdrop the normal paint is
 * all that is drawn. The document's smartInvertBaking flag is set while a backdrop renders and is
 * tested before taking this route, which prevents recursion.
 */
#include "canvas/painters/SmartInvert.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/BelowSource.h"
#include "canvas/painters/PaintHelpers.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/painters/TextDecorations.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"
#include "imaging/ColorControls.h"
#include "imaging/GaussianBlur.h"
#include "imaging/MedianFilter.h"
#include "imaging/Morphology.h"
#include "imaging/OffscreenLayer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace pictavo::SmartInvertPainter {

namespace {

bool isPaintKind(std::int64_t kind) {
    return kind >= 1 && kind <= 3;
}

bool hasFillRole(Tool t) {
    return ToolInfo::isShape(t) || t == Tool::counter || t == Tool::text || t == Tool::callout;
}

// The document's backdrop flag, set while one backdrop renders and cleared however it ends.
class Baking {
public:
    // The earlier value is remembered rather than assumed false, so a nested guard does not clear
    // the flag while an outer backdrop is still rendering.
    explicit Baking(const CanvasDocument &d) : doc_(d), was_(d.smartInvertBaking) {
        doc_.smartInvertBaking = true;
    }
    ~Baking() { doc_.smartInvertBaking = was_; }
    Baking(const Baking &) = delete;
    Baking &operator=(const Baking &) = delete;

private:
    const CanvasDocument &doc_;
    bool was_;
};

Color withAlpha(Color c, double alpha) {
    c.alpha = std::clamp(alpha, 0.0, 1.0);
    return c;
}

// Alpha is left out, so a colour with a non-finite alpha still counts as finite here.
bool finite(const Color &c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue);
}

double unit(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// The cleanup size: a negative value means 25, 0 none, at most 500.
double minRegion(double m) {
    if (!std::isfinite(m) || m < 0)
        return 25;
    return std::min(m, 500.0);
}

// Decodes one sRGB channel to linear light after clamping it to 0..1; for example 0.5 becomes
// about 0.214.
float linear(double c) {
    c = unit(c);
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Drops the 8-connected components of mask bytes ≥ 128 that have fewer than `minPixels`.
void dropSmallRegions(std::vector<uchar> &mask, int w, int h, long long minPixels) {
    // Flood fill with an explicit stack, so a region covering the whole mask cannot exhaust the
    // call stack. Bytes under 128 neither join a region nor get cleared.
    std::vector<uchar> seen(mask.size(), 0);
    std::vector<int> stack, component;
    for (int start = 0; start < w * h; ++start) {
        if (seen[std::size_t(start)] || mask[std::size_t(start)] < 128)
            continue;
        component.clear();
        stack.assign(1, start);
        // Pixels are marked when pushed, not when popped, so each enters the stack and the
        // component count once.
        seen[std::size_t(start)] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            component.push_back(i);
            const int x = i % w, y = i / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const std::size_t n = std::size_t(ny) * std::size_t(w) + std::size_t(nx);
                    if (!seen[n] && mask[n] >= 128) {
                        seen[n] = 1;
                        stack.push_back(int(n));
                    }
                }
        }
        if ((long long)component.size() < minPixels)
            for (int i : component)
                mask[std::size_t(i)] = 0;
    }
}

// The inverted paint through the mask, inside one layer over `region`: `paint` draws the
// inverted colour, then the mask keeps it where the backdrop matched (style 3 takes the mask's
// own black or white instead).
void compositeInverted(QPainter &p, const QRectF &region, const QImage &mask, std::int64_t style,
                       const std::function<void(QPainter &)> &paint) {
    // The layer keeps the mask step away from what is already on the canvas: both composition
    // modes used below would otherwise erase or replace the existing pixels too.
    OffscreenLayer layer(p, region);
    QPainter &lp = layer.painter();
    paint(lp);
    lp.save();
    // The paint callback may have left another opacity behind, which would weaken the mask.
    lp.setOpacity(1);
    lp.setRenderHint(QPainter::SmoothPixmapTransform);
    // DestinationIn keeps the painted colour and scales it by the mask's alpha. SourceIn does the
    // reverse: it takes the mask's colour and scales it by the alpha that was painted, so the
    // paint then only supplies coverage.
    lp.setCompositionMode(style == 3 ? QPainter::CompositionMode_SourceIn
                                     : QPainter::CompositionMode_DestinationIn);
    lp.drawImage(region, mask);
    lp.restore();
}

// Style 0: the difference of the backdrop and the colour, at `alpha`.
void paintDifference(QPainter &p, const QRectF &region, const QImage &below, const Color &c,
                     double alpha) {
    p.save();
    // The backdrop is laid into the layer first because Difference needs something to subtract
    // from. At alpha 1, white over a white backdrop gives black, and over black it stays white.
    p.setOpacity(unit(alpha));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(region, below);
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    // This fills the whole region, not the shape; the outline comes from the clip the caller has
    // set.
    p.fillRect(region, toQColor(withAlpha(c, alpha)));
    p.restore();
}

// The colour the inverted paint of styles 1 to 3 uses, at alpha `alpha`.
Color invertedColour(const SmartInvert &si, const Color &normal, double alpha) {
    // The alpha of the normal colour is replaced by the one passed in. Style 2 without a fixed
    // colour uses white, and style 3 paints white merely as coverage, since the mask brings the
    // final black or white.
    switch (si.invertStyle) {
    case 2:
        return withAlpha(si.fixedColor ? *si.fixedColor : Color::rgba(1, 1, 1), alpha);
    case 3:
        return Color::rgba(1, 1, 1, unit(alpha));
    default:
        return withAlpha(smartInvertLuminanceFlip(normal), alpha);
    }
}

QRectF grown(const QRectF &r, double d) {
    return r.adjusted(-d, -d, d, d);
}

// The two normal outline rings of a text around its glyphs, at their own opacities.
void paintNormalRings(QPainter &p, const Annotation &x, const QPainterPath &G,
                      BelowSource *imageSources) {
    const double W1 = x.outlineWidth, W2 = x.outline2Width, E = W1 + W2;
    // The second ring is drawn only when the first exists. The negated comparison also rejects a
    // NaN width.
    if (!(W1 > 0.05) || G.isEmpty())
        return;
    // The outer ring goes first, so the inner one lands on top. With widths 3 and 2 it is called
    // with 5 and 3, and the inner ring with 3 and 0.
    if (W2 > 0.05 && E > 0.01)
        TextDecorations::paintGlyphOutlineVector(p, x, G, E, W1, 2, 0, imageSources);
    if (W1 > 0.01)
        TextDecorations::paintGlyphOutlineVector(p, x, G, W1, 0, 1, 0, imageSources);
}

} // namespace

bool smartInvertActive(const Annotation &a, Role role, std::optional<std::int64_t> index,
                       const CanvasDocument &document) {
    const SmartInvert &si = a.smartInvert;
    if (si.mode == 0 || !index || document.smartInvertBaking)
        return false;
    // Scope 1 leaves out the stroke and scope 2 leaves out the fill; other values allow both.
    if (role == Role::stroke)
        return si.scope != 1 && ToolInfo::usesStrokePaint(a.tool) && !isPaintKind(a.strokeKind);
    return si.scope != 2 && hasFillRole(a.tool) && !isPaintKind(a.fillKind);
}

bool smartInvertRingsActive(const Annotation &a, std::optional<std::int64_t> index,
                            const CanvasDocument &document) {
    // Rings follow the stroke side of the scope. The width limit equals the one in
    // paintNormalRings, so rings that would not be drawn cost no backdrop render.
    return a.smartInvert.mode != 0 && index && !document.smartInvertBaking &&
           a.smartInvert.scope != 1 && a.outlineWidth > 0.05;
}

Lab oklab(float r, float g, float b) {
    const float l = 0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b;
    const float m = 0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b;
    const float s = 0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b;
    // Greys come out with a and b close to 0, which the chroma test in smartInvertMask relies on.
    const float l_ = std::cbrt(l), m_ = std::cbrt(m), s_ = std::cbrt(s);
    return {0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
            1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
            0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_};
}

double matchThreshold(double sensitivity) {
    // The negated test sends NaN to 0 along with negative values, while positive infinity counts
    // as 300. Sensitivity 50 gives 0.5^1.4 × 0.17 + 0.002, about 0.066; 100 gives 0.172.
    const double x = !(sensitivity > 0)
                         ? 0.0
                         : std::min(std::isfinite(sensitivity) ? sensitivity : 300.0, 300.0) / 100;
    return std::pow(x, 1.4) * 0.17 + 0.008 - 0.006;
}

double matchWeight(double distance, double threshold) {
    // Halfway through the band, at threshold + 0.006, s is 0.5 and the weight is 0.5.
    const double s = std::clamp((distance - threshold) / 0.012, 0.0, 1.0);
    return 1 - s * s * (3 - 2 * s);
}

std::optional<Mask> smartInvertMask(const QImage &below, const Color &normalColor,
                                    const SmartInvert &si, double ppp, double fontSize) {
    const int w = below.width(), h = below.height();
    if (w < 1 || h < 1)
        return std::nullopt;
    const double m = minRegion(si.minRegionWidth);
    // A missing or unusable scale counts as one pixel per point; an unusable font size counts as
    // 0, which switches off both the region cleanup and the gap closing further down.
    ppp = std::isfinite(ppp) && ppp > 0 ? ppp : 1;
    const double F = std::isfinite(fontSize) ? std::max(fontSize, 0.0) : 0.0;

    // Smoothing: round(m / 25) median passes, at most 8.
    QImage B = below.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (B.isNull())
        return std::nullopt;
    B.setDevicePixelRatio(1);
    // A size of 12 rounds to no pass, 13 to 25 give one, and 500 would give 20 but is capped at 8.
    const int passes = std::min(int(std::lround(m / 25)), 8);
    if (passes >= 1) {
        QImage smoothed = B;
        // A failed pass ends the loop, and the unsmoothed backdrop is used instead.
        for (int i = 0; i < passes && !smoothed.isNull(); ++i)
            smoothed = MedianFilter::apply(smoothed);
        if (!smoothed.isNull())
            B = smoothed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // The annotation's colour in OKLab; an achromatic one is matched on lightness alone.
    const Color target = finite(normalColor) ? normalColor : Color::rgba(1, 1, 1);
    const Lab t0 = oklab(linear(target.red), linear(target.green), linear(target.blue));
    const float chroma0 = std::sqrt(t0.a * t0.a + t0.b * t0.b);
    const double threshold = matchThreshold(si.sensitivity);

    const auto &lut = PaintHelpers::srgbToLinearLUT();
    std::vector<uchar> bytes(std::size_t(w) * std::size_t(h));
    // Filled only for style 3; further down, an empty vector is what tells the other styles apart.
    std::vector<float> luminance(si.invertStyle == 3 ? bytes.size() : 0);
    double sum = 0, weight = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(B.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb px = line[x];
            const float r = lut[qRed(px)], g = lut[qGreen(px)], b = lut[qBlue(px)];
            // In mode 2 the weight stays 1, so every pixel matches whatever its colour.
            double v = 1;
            if (si.mode != 2) {
                const Lab c = oklab(r, g, b);
                const float dL = c.L - t0.L;
                // For a coloured target, lightness counts less than hue and chroma: a lightness
                // gap of 0.1 alone is a distance of about 0.063, against 0.1 for a near-grey
                // target. Lighter and darker shades of the same colour therefore match more
                // readily.
                const float d2 = chroma0 < 0.04f ? dL * dL
                                                 : (c.a - t0.a) * (c.a - t0.a) +
                                                       (c.b - t0.b) * (c.b - t0.b) + 0.4f * dL * dL;
                v = matchWeight(std::sqrt(double(d2)), threshold);
            }
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            // The cast truncates, so a weight of 0.5 becomes 127 and falls just short of the 128
            // that dropSmallRegions counts.
            bytes[i] = v <= 0 ? 0 : uchar(std::min(v, 1.0) * 255);
            const double lum = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            if (!luminance.empty())
                luminance[i] = float(lum);
            // Very weak matches are kept out of the mean luminance, and the rest count by their
            // weight.
            if (v > 0.05) {
                sum += lum * v;
                weight += v;
            }
        }
    }
    const double avgBgL = weight > 0 ? sum / weight : 0.5;

    // Regions too small to read as part of the annotation are dropped.
    const double area = (m / 100) * (m / 100) * F * F * ppp * ppp * 0.05;
    // With m 25, F 40 and 2 pixels per point the area is 0.0625 × 1600 × 4 × 0.05 = 20, so regions
    // under 20 pixels go. With F 10 it is 1.25 and the pass is skipped. The cap keeps the cast to
    // an integer in range.
    if (area >= 5)
        dropSmallRegions(bytes, w, h, (long long)std::min(area, 1e15));

    QImage grey(w, h, QImage::Format_Grayscale8);
    if (grey.isNull())
        return std::nullopt;
    // Copied row by row because QImage pads its scan lines to four bytes, while the byte vector is
    // packed tightly.
    for (int y = 0; y < h; ++y)
        std::copy_n(bytes.data() + std::size_t(y) * std::size_t(w), w, grey.scanLine(y));

    // Close gaps narrower than about 2R, then a soft but steep edge. The edges repeat outward,
    // so a region that runs off the backdrop keeps its full strength up to the border.
    QImage soft = grey;
    // With F 40, m 25 and 2 pixels per point this is 1.8 pixels.
    const double R = std::min(F * (m / 100) * ppp * 0.09, 40.0);
    if (R >= 0.5) {
        // Growing and then shrinking by the same radius fills narrow gaps but brings the outer
        // edges back to about where they were.
        const QImage closed = Morphology::minimum(Morphology::maximum(soft, R, EdgeMode::extend), R,
                                                  EdgeMode::extend);
        if (!closed.isNull())
            soft = closed;
    }
    soft = GaussianBlur::apply(soft, std::max(ppp * 1.5, 1.2), EdgeMode::extend);
    if (!soft.isNull())
        soft = ColorControls::apply(soft, {1.0, 0.0, 9.0});
    // If a filter fails or changes the size, the hard-edged mask is used. The loop below walks
    // both images with the same w and h, so their sizes must agree.
    if (soft.isNull() || soft.size() != grey.size())
        soft = grey;
    soft = soft.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (soft.isNull())
        return std::nullopt;

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    for (int y = 0; y < h; ++y) {
        const QRgb *s = reinterpret_cast<const QRgb *>(soft.constScanLine(y));
        QRgb *d = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The image is grey, so one channel holds the coverage. It is written as both colour
            // and alpha because premultiplied white at alpha q is (q, q, q, q).
            const int q = qRed(s[x]);
            int value = q;
            // For style 3, coverage 200 becomes (0, 0, 0, 200) over light backdrop and (200, 200,
            // 200, 200) over dark. The luminance comes from the smoothed backdrop, not from the
            // blurred mask.
            if (!luminance.empty() &&
                !(luminance[std::size_t(y) * std::size_t(w) + std::size_t(x)] < 0.179f))
                value = 0; // black over light backdrop
            d[x] = qRgba(value, value, value, q);
        }
    }
    return Mask{out, avgBgL};
}

Color smartInvertLuminanceFlip(const Color &c) {
    if (!finite(c))
        return c;
    const double r = unit(c.red), g = unit(c.green), b = unit(c.blue);
    const double Y = 0.2126 * r + 0.7152 * g + 0.0722 * b, T = 1 - Y;
    // Near-black has no usable ratio, so k is 0 there; black still becomes white, through the grey
    // part of the mix.
    const double k = Y > 0.001 ? T / Y : 0;
    // Blends two results by how far the channels spread: scaling by k from a spread of 1/3 upward,
    // plain T for greys. Grey 0.2 becomes 0.8, and yellow (1, 1, 0) with Y 0.928 becomes a dark
    // yellow of about (0.078, 0.078, 0).
    const double wgt = std::min(3 * (std::max({r, g, b}) - std::min({r, g, b})), 1.0);
    const auto mix = [&](double channel) { return unit(channel * k) * wgt + T * (1 - wgt); };
    return Color::rgba(mix(r), mix(g), mix(b), c.alpha);
}

double backingScale() {
    // The application object may be absent or a plain QCoreApplication; the cast gives null in
    // both cases and the fixed scale is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return std::max(screen->devicePixelRatio(), 1.0);
    return 2;
}

std::optional<QImage> smartInvertBackdrop(BelowSource *below, const CanvasDocument &document,
                                          const Annotation &host, std::int64_t index,
                                          const QRectF &region, double ppp) {
    if (!below)
        return std::nullopt;
    // A turned annotation reads the backdrop under its turned self; a tilted one reads it flat.
    const QTransform turn =
        host.yaw == 0 && host.pitch == 0 ? AnnotationGeometry::turnTransform(host) : QTransform();
    // The guard lives until the returned image has been produced, so the flag covers the entire
    // render.
    const Baking baking(document);
    return below->smartInvertBackdrop(index, region, ppp, turn);
}

void drawSmartInvertArea(QPainter &p, const Annotation &a, const QPainterPath &area,
                         const Color &normal, double opacity, double feather, std::int64_t index,
                         const CanvasDocument &document, BelowSource *source) {
    const QRectF V = area.boundingRect();
    if (!(V.width() > 1 && V.height() > 1))
        return;
    const auto plain = [&] {
        p.fillPath(area, toQColor(withAlpha(normal, opacity * unit(normal.alpha))));
    };
    // One scale serves both the backdrop and the mask, so that lengths given in points match the
    // pixels being examined.
    const double s = backingScale();
    const std::optional<QImage> below = smartInvertBackdrop(source, document, a, index, V, s);
    if (!below) {
        plain();
        return;
    }
    // In mode 1 the inverted paint covers the normal paint only where the mask matches; elsewhere
    // the normal colour stays visible.
    if (a.smartInvert.mode == 1)
        plain();
    const std::optional<Mask> mask = smartInvertMask(*below, normal, a.smartInvert, s, feather);
    if (!mask)
        return;
    const SmartInvert &si = a.smartInvert;
    // Only style 0 needs the backdrop's pixels again; the other styles fill the area with a single
    // colour.
    compositeInverted(p, V, mask->mask, si.invertStyle, [&](QPainter &lp) {
        if (si.invertStyle == 0)
            paintDifference(lp, V, *below, normal, opacity);
        else
            lp.fillPath(area, toQColor(invertedColour(si, normal, opacity)));
    });
}

void drawSmartInvertGlyph(QPainter &p, const Annotation &a, const QRectF &gb, std::int64_t index,
                          double alpha, const CanvasDocument &document, BelowSource *source) {
    const auto plain = [&] { TextDecorations::paintGlyphFill(p, a, gb, alpha, source); };
    // Glyph bounds of one point or less, or a backdrop render in progress, get the ordinary glyph
    // fill.
    if (!(gb.width() > 1 && gb.height() > 1) || document.smartInvertBaking) {
        plain();
        return;
    }
    const double ppp = backingScale();
    const std::optional<QImage> below = smartInvertBackdrop(source, document, a, index, gb, ppp);
    if (!below) {
        plain();
        return;
    }
    if (a.smartInvert.mode == 1)
        plain();
    // The mask is matched against the text colour, and its cleanup scales with the font size, so
    // larger text drops larger specks.
    const std::optional<Mask> mask =
        smartInvertMask(*below, a.color, a.smartInvert, ppp, a.fontSize * 1.2);
    if (!mask)
        return;
    const SmartInvert &si = a.smartInvert;
    compositeInverted(p, gb, mask->mask, si.invertStyle, [&](QPainter &lp) {
        if (si.invertStyle == 0) {
            paintDifference(lp, gb, *below, a.color, alpha);
            return;
        }
        // The inverted glyphs show at the text's alpha, once: the colour carries it.
        Annotation inverted = a;
        // The copy's stroke paint becomes a plain solid colour with no gradient, so the glyph
        // painter shows the inverted colour. The call below passes alpha 1 because the colour
        // already has it: applying 0.5 twice would leave 0.25.
        inverted.color = invertedColour(si, a.color, alpha);
        inverted.strokeKind = 0;
        inverted.strokeEnabled = true;
        inverted.strokeGradient = -1;
        inverted.strokeGradientStops.clear();
        TextDecorations::paintGlyphFill(lp, inverted, gb, 1, source);
    });
}

void drawSmartInvertTextOutline(QPainter &p, const Annotation &a, const QPainterPath &G,
                                const QRectF &gb, std::int64_t index, double alpha,
                                const CanvasDocument &document, BelowSource *source) {
    const double W1 = a.outlineWidth, W2 = a.outline2Width, E = W1 + W2;
    // Both rings are matched by one colour, that of the outermost ring present, as it is the one
    // touching the backdrop. A second ring without its own colour takes the contrast companion of
    // the first ring's colour.
    const Color normal =
        W2 > 0.05 ? (a.outline2Color
                         ? *a.outline2Color
                         : AutoContrast::autoContrastColor(ShapePainter::outlineColorResolved(a)))
                  : ShapePainter::outlineColorResolved(a);
    // Rings have no difference form: style 0 flips the luminance.
    SmartInvert settings = a.smartInvert;
    // Changed on a copy, so the annotation keeps its own style.
    if (settings.invertStyle == 0)
        settings.invertStyle = 1;
    // The margin covers the rings plus some room around them: E 5 grows the bounds by 5 + 4 + 4 =
    // 13, and E 20 by 20 + 6 + 4 = 30.
    const QRectF Rg = grown(gb, E + std::max(0.3 * E, 4.0) + 4);
    if (!(Rg.width() > 1 && Rg.height() > 1) || document.smartInvertBaking) {
        paintNormalRings(p, a, G, source);
        return;
    }
    const double ppp = backingScale();
    const std::optional<QImage> below = smartInvertBackdrop(source, document, a, index, Rg, ppp);
    if (!below) {
        paintNormalRings(p, a, G, source);
        return;
    }
    if (W1 > 0.05 && a.smartInvert.mode == 1)
        paintNormalRings(p, a, G, source);
    // The total ring width, at least 4, takes the place of the font size in scaling the cleanup,
    // so thin rings still get some.
    const std::optional<Mask> mask =
        smartInvertMask(*below, normal, settings, ppp, std::max(E, 4.0));
    if (!mask)
        return;
    // Both rings of the copy get the same solid inverted colour, with gradients off, so within the
    // mask they read as one band.
    Annotation inverted = a;
    inverted.outlineColor = inverted.outline2Color = invertedColour(settings, normal, alpha);
    inverted.outlineKind = inverted.outline2Kind = 0;
    inverted.outlineGradient = inverted.outline2Gradient = -1;
    compositeInverted(p, Rg, mask->mask, settings.invertStyle,
                      [&](QPainter &lp) { paintNormalRings(lp, inverted, G, source); });
}

} // namespace pictavo::SmartInvertPainter
