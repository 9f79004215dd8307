/*
 * Paints text annotations, either by blitting a cached raster or by laying box, shadow, rings,
 * glyphs, colour glyphs and underline straight onto the painter. A cache miss runs the same direct
 * draw into an image, stores it and blits it, so both routes share one drawing sequence. The cache
 * key leaves out place and opacity, so rasters are drawn at full alpha and placed by an offset
 * from the annotation's start. The direct draw works on its own copy of the annotation and builds
 * the joined glyph path and its bounds only when a layer asks for them.
 */
#include "canvas/painters/TextPainter.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/DeviceTextOutline.h"
#include "canvas/painters/GlyphPathFill.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/painters/SmartInvert.h"
#include "canvas/painters/TextDecorations.h"
#include "canvas/painters/TextRasterCache.h"
#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"
#include "document/text/TextBoxOutlines.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "imaging/GaussianBlur.h"
#include "imaging/RowBandDraw.h"

#include <QPainter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace pictavo::TextPainter {

namespace {

// The alpha test for the underlap and the product with the draw's alpha need channels within 0..1:
// a stored alpha of 1.4 drawn at 0.5 must give 0.5, not 0.7.
Color unitClamped(Color c) {
    c.red = std::clamp(c.red, 0.0, 1.0);
    c.green = std::clamp(c.green, 0.0, 1.0);
    c.blue = std::clamp(c.blue, 0.0, 1.0);
    c.alpha = std::clamp(c.alpha, 0.0, 1.0);
    return c;
}

// For kinds 1 to 3 the underlap is allowed without looking at the alpha of `color`; for other
// kinds that alpha decides.
bool strokeKindIsPaint(std::int64_t kind) {
    return kind >= 1 && kind <= 3;
}

// A blurred black copy of the glyphs (blur radius 3, one point down), rendered at the device's
// resolution.
void drawSoftShadow(QPainter &p, const QPainterPath &G, const QRectF &gb, const QColor &colour) {
    // The clamp bounds only the raster's resolution. The image is drawn back into an area given in
    // points, so the shadow keeps its size beyond either limit and just gets coarser or finer than
    // the device.
    const double k = std::clamp(deviceScale(p.deviceTransform()), 0.1, 8.0);
    // Eight points all round leave room for the blur to spread and for the one point shift down.
    const QRectF area = gb.adjusted(-8, -8, 8, 8);
    // The product is taken in double because two ints could overflow. Above 40 million pixels (160
    // MB at four bytes each) the blurred shadow is skipped and the caller goes on with the other
    // layers.
    const int w = int(std::ceil(area.width() * k)), h = int(std::ceil(area.height() * k));
    if (w < 1 || h < 1 || double(w) * h > 40e6)
        return;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return;
    img.fill(Qt::transparent);
    {
        // The scope ends this painter before the blur reads the image.
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.scale(k, k);
        // Applied after the scale, so both the move of the area's corner to the image origin and
        // the shift down are in points.
        ip.translate(-area.topLeft() + QPointF(0, 1));
        GlyphPathFill::fillPath(ip, G, colour);
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The blur works in image pixels; multiplying by `k` keeps it the same size in points at every
    // resolution.
    p.drawImage(area, GaussianBlur::apply(img, 1.5 * k));
    p.restore();
}

// Writes the shortest digits that read back as the same double, whatever the locale, so equal
// scales give equal keys. Whole numbers get a decimal part: 2 becomes "2.0", 1.25 stays "1.25".
QString scaleText(double s) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, s);
    std::string out(buf, r.ptr);
    if (out.find_first_of(".eEn") == std::string::npos)
        out += ".0";
    return QString::fromStdString(out);
}

} // namespace

// Only the variable's presence counts: setting it to 0 turns the switch on as well.
bool legacySeam() {
    static const bool on = std::getenv("PICTAVO_TEXT_LEGACY_SEAM") != nullptr;
    return on;
}

// The determinant is unchanged by rotation: scale 2 turned by 30 degrees gives 3 + 1 = 4, hence 2.
// The absolute value keeps mirrored transforms valid, and uneven scales of 2 and 8 give 4.
double deviceScale(const QTransform &t) {
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

bool cacheable(const Annotation &a, double alpha) {
    // Image paints show the canvas's pictures, which the key does not describe: a raster kept
    // from them would outlive a new capture or background.
    constexpr std::int64_t image = PaintSource::image;
    const bool paintsImage = a.fillKind == image || a.strokeKind == image ||
                             a.outlineKind == image || a.outline2Kind == image;
    // The raster is drawn at alpha 1 and blitted without opacity, so a lower alpha would be lost;
    // from 0.995 up the error is at most half a percent.
    return alpha >= 0.995 && a.smartInvert.mode == 0 && !a.autoContrastText && !a.knockout &&
           a.textPathMode == 0 && a.yaw == 0 && a.pitch == 0 && !paintsImage && !legacySeam();
}

void drawText(const PaintCall &call) {
    drawText(call.painter, call.annotation, call.alpha, call.index, &call.document, call.textCache,
             call.below);
}

void drawText(QPainter &p, const Annotation &a, double alpha, std::optional<std::int64_t> index,
              const CanvasDocument *document, TextRasterCache *cache, BelowSource *below) {
    if (a.text.isEmpty())
        return;
    if (cache && cacheable(a, alpha) && drawTextFromCache(p, a, index, document, *cache, below))
        return;
    drawTextDirect(p, a, alpha, index, document, below);
}

std::optional<QString> textCacheKey(const Annotation &a, double scale) {
    // The same text at two places shares one key, and so one raster. Anything else that changes
    // the pixels has to stay in the key, or a stale raster would be shown.
    Annotation c = a;
    c.start = QPointF(0, 0);
    c.end = QPointF(0, 0);
    c.opacity = 1;
    c.animKeys.clear();
    try {
        // Written straight to text: building the JSON tree first cost several times the
        // writing, on every draw of every text.
        return QString::fromStdString(c.toJsonText()) + QStringLiteral("|s") + scaleText(scale);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QRectF textInkBounds(const Annotation &a) {
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    // The origin must move in by the padding exactly as in drawTextDirect, or the bounds would
    // miss the ink of boxed text.
    const QPointF origin = a.filled ? a.start + QPointF(m.padX, m.padY) : a.start;
    const QRectF glyphs = TextGlyphOutlines::textGlyphPath(a, origin, m).boundingRect();
    const QRectF box = AnnotationGeometry::annotationBounds(a);
    if (glyphs.isEmpty())
        return box;
    return box.isEmpty() ? glyphs : box.united(glyphs);
}

bool drawTextFromCache(QPainter &p, const Annotation &a, std::optional<std::int64_t> index,
                       const CanvasDocument *document, TextRasterCache &cache, BelowSource *below) {
    if (!p.isActive())
        return false;
    double s = deviceScale(p.deviceTransform());
    // Written as a negated range so that a NaN scale is refused too.
    if (!(s > 0.1 && s < 9))
        return false;
    // Rounding to hundredths lets nearly equal zooms share a raster: 1.503 is keyed as 1.5, and
    // the smooth blit makes up the difference.
    s = std::round(s * 100) / 100;
    const std::optional<QString> key = textCacheKey(a, s);
    if (!key)
        return false;
    const auto blit = [&](const TextRasterCache::Entry &e) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Offset and size are in points, so the painter's own transform brings the raster to its
        // device size and angle.
        const QRectF target(a.start + e.offset, e.size);
        drawInRowBands(p, target, [&] { p.drawImage(target, e.img); });
        p.restore();
    };
    if (const std::optional<TextRasterCache::Entry> hit = cache.useOrClaim(*key)) {
        blit(*hit);
        return true;
    }
    // The claim on the key ends with the insertion below, or here on every way out before it.
    struct Claim {
        TextRasterCache &cache;
        const QString &key;
        bool open = true;
        // Also runs when an exception leaves the function, so the key does not stay claimed. The
        // cache and the key are both older than this object and outlive it.
        ~Claim() {
            if (open)
                cache.abandon(key);
        }
    } claim{cache, *key};
    // Room for rings, shadow and overhang beyond the measured ink. With font size 40, a shadow and
    // an outline of 2 this is 12 + 8 + 2 = 22 points on each side.
    const double m = std::max(0.3 * a.fontSize, 8.0) + (a.hasTextShadow ? 8 : 0) + a.outlineWidth +
                     a.outline2Width;
    const QRectF R = textInkBounds(a).adjusted(-m, -m, m, m);
    const double w = std::ceil(s * R.width()), h = std::ceil(s * R.height());
    // Checked while still double, so the conversions to int below stay in range; NaN fails the
    // test as well.
    if (!(w >= 2 && w <= 8192 && h >= 2 && h <= 8192))
        return false;
    const std::int64_t bytes = std::int64_t(w) * std::int64_t(h) * 4;
    if (bytes > TextRasterCache::maxEntryBytes)
        return false;
    TextRasterCache::Entry entry;
    entry.img = QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (entry.img.isNull())
        return false;
    entry.img.fill(Qt::transparent);
    {
        QPainter bp(&entry.img);
        bp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The scale comes from the rounded pixel size, not from `s`, so that R fills the image
        // exactly: 100.3 points at 1.5 need 150.45 pixels, which become 151, a scale of about
        // 1.5055.
        bp.scale(w / R.width(), h / R.height());
        bp.translate(-R.topLeft());
        drawTextDirect(bp, a, 1, index, document, below);
    }
    entry.offset = R.topLeft() - a.start;
    entry.size = R.size();
    entry.bytes = bytes;
    // The entry is moved into the cache next; this copy shares its pixels and lets the blit work
    // without asking the cache again.
    const TextRasterCache::Entry drawn = entry;
    cache.insert(*key, std::move(entry));
    // Cleared only after the insertion, so that an insertion that throws still gives up the claim.
    claim.open = false;
    blit(drawn);
    return true;
}

QPainterPath textBoxOutline(const Annotation &a, const TextMetrics &m, QPointF origin) {
    const auto rects =
        TextBoxOutlines::perLineBoxRects(origin, m, a.textAlign, m.padX, m.padY, a.textBoxStyle);
    // Stays empty when the annotation has no live corner radii; the path then has only the single
    // corner radius to go by.
    std::optional<std::vector<double>> outer;
    if (const auto radii = a.textBoxLiveCornerRadii())
        outer = std::vector<double>(radii->begin(), radii->end());
    return TextBoxOutlines::textBoxPath(a.textBoxStyle, rects, a.cornerRadius, outer);
}

void drawTextDirect(QPainter &p, const Annotation &annotation, double alpha,
                    std::optional<std::int64_t> index, const CanvasDocument *document,
                    BelowSource *below) {
    if (annotation.text.isEmpty())
        return;
    Annotation C = annotation;
    // Smart invert: the glyphs (the stroke role) and the outline rings repaint themselves in an
    // inverted colour where the document below looks like them.
    const bool invertGlyphPaint =
        document && SmartInvertPainter::smartInvertActive(C, SmartInvertPainter::Role::stroke,
                                                          index, *document);
    // Without a noticeable ring the glyphs invert on their own. With active rings, the ring branch
    // below passes `invertGlyphPaint` itself.
    const bool invertGlyphs = invertGlyphPaint && C.outlineWidth < 0.05;
    const bool invertRings =
        document && SmartInvertPainter::smartInvertRingsActive(C, index, *document);
    // Smart invert takes precedence. The picked colour replaces the whole stroke paint, gradient
    // included, and turns the stroke on, since otherwise the old paint could still be used or the
    // glyphs left out.
    if (C.smartInvert.mode == 0 && C.autoContrastText) {
        C.color = document ? AutoContrast::autoContrastTextColor(C, *document, below)
                           : Color::rgba(0, 0, 0, 1);
        C.strokeKind = 0;
        C.strokeEnabled = true;
        C.strokeGradient = -1;
        C.strokeGradientStops.clear();
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const TextMetrics M = TextLayout::computeTextMetrics(C);
    QPointF O = C.start;
    if (C.filled) {
        O += QPointF(M.padX, M.padY);
        const QPainterPath P = textBoxOutline(C, M, O);
        // The fill covers the bounding rectangle and the clip gives it the box's shape. The inner
        // save keeps that clip from cutting the glyphs drawn later.
        p.save();
        p.setClipPath(P, Qt::IntersectClip);
        ShapePainter::paintBoxFill(p, C, P.boundingRect(), alpha, below);
        p.restore();
    }
    // Plain lines come as placed glyphs, which the solid fill cuts without reading every
    // outline again; the joined path and its bounds are made only for the layers that need them.
    const std::optional<std::vector<TextGlyphOutlines::PlacedGlyph>> placed =
        TextGlyphOutlines::placedGlyphs(C, O, M);
    std::optional<QPainterPath> joined;
    const auto glyphs = [&]() -> const QPainterPath & {
        if (!joined) {
            if (placed) {
                joined.emplace();
                // Elements are counted first so that the joined path reserves its storage once.
                int elements = 0;
                for (const auto &g : *placed)
                    elements += g.path.elementCount();
                joined->reserve(elements);
                for (const auto &g : *placed)
                    joined->addPath(g.path);
            } else {
                joined = TextGlyphOutlines::textGlyphPath(C, O, M);
            }
            // With winding fill, glyphs that overlap stay solid; the odd-even rule would leave
            // holes where they cross.
            joined->setFillRule(Qt::WindingFill);
        }
        return *joined;
    };
    std::optional<QRectF> bounds;
    const auto glyphBounds = [&]() -> const QRectF & {
        if (!bounds)
            bounds = glyphs().boundingRect();
        return *bounds;
    };
    // The layers drawn from the glyph outlines. A text of colour glyphs alone (emoji) has none,
    // but its colour glyphs and underline are still drawn.
    const auto glyphLayers = [&] {
        if (C.hasTextShadow && C.shadows.empty() && !C.filled && C.outlineWidth < 0.05) {
            drawSoftShadow(p, glyphs(), glyphBounds(),
                           QColor::fromRgbF(0, 0, 0, std::clamp(0.5 * alpha, 0.0, 1.0)));
            // Near-solid black goes under the glyph paint, so a translucent paint lies over black
            // and not over the backdrop.
            GlyphPathFill::fillPath(p, glyphs(),
                                    QColor::fromRgbF(0, 0, 0, std::clamp(0.99 * alpha, 0.0, 1.0)));
        }
        const PaintSource glyphPaint = PaintSource::stroke(C);
        const bool solidGlyphs = glyphPaint.effectiveKind() == PaintSource::solid &&
                                 !(std::abs(glyphPaint.brightness) > 0.001);
        // `clip` may be the path of a single run, yet the clipped paints get the bounds of the
        // whole text, so they are laid out over the text and not restarted per run.
        const auto fillGlyphs = [&](const QPainterPath &clip, bool inverted) {
            if (!inverted && solidGlyphs) {
                // One colour fills the outlines directly: clipping a rectangle to thousands of
                // glyph outlines costs far more than filling them. A long text is filled in
                // pieces that share no pixel, and only where the painter can reach.
                GlyphPathFill::forEachReachablePiece(p, clip, [&](const QPainterPath &piece) {
                    paintStep(p, glyphPaint, piece, alpha, BrightnessAt::insidePaint, below);
                });
                return;
            }
            p.save();
            p.setClipPath(clip, Qt::IntersectClip);
            // `inverted` is passed true only when `invertGlyphPaint` held, so `document` is set.
            // The dereference of `index` relies on smartInvertActive answering false without one.
            if (inverted)
                SmartInvertPainter::drawSmartInvertGlyph(p, C, glyphBounds(), *index, alpha,
                                                         *document, below);
            else
                TextDecorations::paintGlyphFill(p, C, glyphBounds(), alpha, below);
            p.restore();
        };
        if (invertRings) {
            SmartInvertPainter::drawSmartInvertTextOutline(p, C, glyphs(), glyphBounds(), *index,
                                                           alpha, *document, below);
            if (C.strokeEnabled)
                fillGlyphs(glyphs(), invertGlyphPaint);
        }
        bool stacked = invertRings; // the rings and glyphs above are the whole stack
        // When this returns false the rings and glyphs are drawn by the vector route below.
        if (!stacked && C.outlineWidth > 0.05 && legacySeam())
            stacked = DeviceTextOutline::drawTextStackDeviceExact(
                p, C, glyphs(), glyphBounds(), C.outlineWidth,
                C.outline2Width > 0.05 ? C.outline2Width : 0, alpha, below);
        const std::vector<TextStyleRun> runs = C.normalizedTextRuns();
        if (!stacked) {
            // The ring may reach in under the glyphs only where their paint hides it. An outline
            // of 4 gives 1.5, one of 1 gives 1, and a plain colour at alpha 0.3 gives 0.
            const double underlap = C.strokeEnabled && (strokeKindIsPaint(C.strokeKind) ||
                                                        unitClamped(C.color).alpha > 0.5)
                                        ? std::min(C.outlineWidth, 1.5)
                                        : 0;
            // The second ring goes first so that the first one lies over it: widths 3 and 2 pass 5
            // and 3 here. It is drawn only if the first ring is there too.
            if (C.outlineWidth > 0.05 && C.outline2Width > 0.05)
                TextDecorations::paintGlyphOutlineVector(
                    p, C, glyphs(), C.outlineWidth + C.outline2Width, C.outlineWidth, 2, 0, below);
            if (C.outlineWidth > 0.05)
                TextDecorations::paintGlyphOutlineVector(p, C, glyphs(), C.outlineWidth, 0, 1,
                                                         underlap, below);
            if (invertGlyphs) {
                fillGlyphs(glyphs(), true);
            } else if (runs.empty()) {
                if (C.strokeEnabled && placed && solidGlyphs) {
                    GlyphPathFill::forEachReachablePiece(
                        p, *placed, [&](const QPainterPath &piece) {
                            paintStep(p, glyphPaint, piece, alpha, BrightnessAt::insidePaint,
                                      below);
                        });
                } else if (C.strokeEnabled) {
                    fillGlyphs(glyphs(), false);
                }
            } else {
                // Runs with their own colour are filled even when the stroke is off; the others
                // take the text's paint and vanish with it. A run alpha of 0.8 drawn at 0.5 ends
                // at 0.4.
                for (const auto &cp : TextGlyphOutlines::textGlyphColorPaths(C, O, M)) {
                    if (cp.color) {
                        Color c = unitClamped(*cp.color);
                        c.alpha *= std::clamp(alpha, 0.0, 1.0);
                        GlyphPathFill::fillPath(p, cp.path, toQColor(c));
                    } else if (C.strokeEnabled) {
                        fillGlyphs(cp.path, false);
                    }
                }
            }
        }
    };
    // Placed glyphs are asked first, so plain text does not build the joined path just to learn
    // whether it is empty.
    if (placed ? !placed->empty() : !glyphs().isEmpty())
        glyphLayers();
    TextDecorations::drawTextColorGlyphs(p, C, O, M, alpha);
    TextDecorations::drawTextUnderline(p, C, O, M, alpha);
    p.restore();
}

void drawTextCreationPreview(QPainter &p, const Annotation &a, double k, const QColor &ring,
                             QFont font) {
    // Normalized because the drag may go up or left. A drag is ignored only while both sides are
    // at most 3 points, so 40 by 2 already shows.
    const QRectF r = QRectF(a.start, a.end).normalized();
    if (r.width() <= 3 && r.height() <= 3)
        return;
    // Keeps the division below finite; the pen is then at most 20 points wide.
    k = std::max(k, 0.05);
    p.save();
    // One view pixel wide on a painter scaled by `k`: at 2 the pen is half a point.
    QPen pen(ring, 1 / k);
    QColor c = ring;
    c.setAlphaF(0.9f);
    pen.setColor(c);
    pen.setDashPattern({4.0, 3.0}); // in line widths: 4 / k and 3 / k points
    pen.setCosmetic(false);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    // The letters grow with the dragged height but not below 8: a height of 20.6 gives size 21.
    font.setPixelSize(std::max(1, int(std::lround(std::max(r.height(), 8.0)))));
    p.setFont(font);
    QColor text = toQColor(a.color);
    text.setAlphaF(float(text.alphaF() * 0.8));
    p.setPen(text);
    // The huge rectangle keeps the sample from being clipped to the dragged box.
    p.drawText(QRectF(r.topLeft(), QSizeF(1e6, 1e6)), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Aa"));
    p.restore();
}

} // namespace pictavo::TextPainter
