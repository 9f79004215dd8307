// One annotation's body: its family's painter, halftoned and perspective-warped bodies, the crop
// veil and image objects.

#include "canvas/render/CanvasRenderer.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/painters/CalloutPainter.h"
#include "canvas/painters/HalftoneStylize.h"
#include "canvas/painters/OffscreenImage.h"
#include "canvas/painters/PaintHelpers.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/PaintReach.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/shapes/ShapePaths.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "imaging/OffscreenLayer.h"
#include "imaging/RowBandDraw.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// Gives the key under which drawBody looks up the tool's painter. Shapes are tested first, so the
// switch lists just the other tools. drawBody's default case takes the value without testing it,
// so a new tool needs either a family here or a case of its own there.
std::optional<PaintFamily> bodyFamily(Tool tool) {
    if (ToolInfo::isShape(tool))
        return PaintFamily::shapes;
    switch (tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::leader:
    case Tool::curve:
        return PaintFamily::lines;
    case Tool::pencil:
        return PaintFamily::pencil;
    case Tool::highlight:
        return PaintFamily::highlight;
    case Tool::blur:
        return PaintFamily::blur;
    case Tool::counter:
        return PaintFamily::counter;
    case Tool::callout:
        return PaintFamily::callout;
    case Tool::text:
        return PaintFamily::text;
    case Tool::magnifier:
        return PaintFamily::magnifier;
    default:
        return std::nullopt;
    }
}

} // namespace

// Turns the painter, tries the perspective warp, then hands the body to its own method here or to
// the painter registered for its family. A family without a painter is noted and left undrawn. The
// save at the top is matched on both ways out, so the caller's transform and composition mode come
// back unchanged.
void CanvasRenderer::drawBody(QPainter &p, const Annotation &a, const QRectF &rect,
                              std::optional<std::int64_t> index) {
    p.save();
    // A replacing mode left on the painter would put translucent pixels in place of what lies
    // below instead of blending them with it.
    if (a.opacity < 1)
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Combined with the current transform, so the turn acts in document coordinates before the
    // caller's scale and offset.
    p.setTransform(AnnotationGeometry::turnTransform(a), true);
    // When the warp returns false it has drawn nothing, and the body is painted flat below under
    // the same turn.
    if ((a.yaw != 0 || a.pitch != 0) && drawWarpedBody(p, a, rect, index)) {
        p.restore();
        return;
    }
    switch (a.tool) {
    case Tool::crop:
        drawCropVeil(p, a, rect);
        break;
    case Tool::object:
        drawObjectBody(p, a, rect, index);
        break;
    case Tool::select:
    case Tool::spotlight:
    case Tool::pen:
        break;
    default: {
        const PaintFamily family = *bodyFamily(a.tool);
        const auto it = painters_.bodies.find(family);
        if (it == painters_.bodies.end() || !it->second) {
            noteSkippedFamily(family);
            break;
        }
        // Counters, callouts and translucent plain text fade as one group, so overlapping
        // parts do not darken.
        const bool badge = a.tool == Tool::counter || a.tool == Tool::callout;
        // Text at 0.995 or above skips the layer, since its overlaps hardly show. Text with a
        // smart invert is drawn directly too, with its opacity passed on as alpha.
        const bool layeredText =
            a.tool == Tool::text && a.opacity < 0.995 && a.smartInvert.mode == 0;
        const bool group = (badge && a.opacity < 1) || layeredText;
        // Used by the direct branch alone. A counter or callout gets there only at full opacity,
        // hence 1.
        const double alpha = badge ? 1 : a.opacity;
        if (group) {
            p.save();
            p.setOpacity(p.opacity() * std::clamp(a.opacity, 0.0, 1.0));
            {
                // On screen the layer covers what the body can reach, not the whole document:
                // a canvas-sized layer per translucent text made a slider drag fill and blend
                // the widget once per selected text. Exports keep the document-wide layer,
                // which measured faster there.
                const std::optional<QRectF> reach =
                    options_.isExporting ? std::nullopt : PaintReach::of(a);
                OffscreenLayer layer(p, reach
                                            ? reach->adjusted(-2, -2, 2, 2)
                                            : rect.united(AnnotationGeometry::annotationBounds(a)));
                // Called with alpha 1 because p already holds the fade: passing the opacity as
                // well would apply it twice, turning 0.5 into 0.25. The inner block ends the
                // layer's life before p.restore() takes that fade away.
                it->second(PaintCall{layer.painter(), a, rect, index, 1, doc_, &caches_.textRaster,
                                     &below_, halftoneStylizing_, keptFills()});
            }
            p.restore();
        } else {
            it->second(PaintCall{p, a, rect, index, alpha, doc_, &caches_.textRaster, &below_,
                                 halftoneStylizing_, keptFills()});
        }
    }
    }
    p.restore();
}

// Returns false before anything is drawn on p, so the caller can still paint the annotation
// another way.
bool CanvasRenderer::drawHalftoned(QPainter &p, const Annotation &a, const QRectF &rect,
                                   std::optional<std::int64_t> index) {
    // The annotation with its effects at one pixel per point of the rect, screened, then drawn
    // in its place; it keeps its own colours in the dots and its own shape.
    const double W = std::max(std::round(rect.width()), 1.0);
    const double H = std::max(std::round(rect.height()), 1.0);
    // Written as a negated test so that a NaN size is refused too, and placed before the
    // allocation it limits.
    if (!(rect.width() > 0 && rect.height() > 0) || W * H > OffscreenImage::maxPixels)
        return false;
    QImage image(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);
    // Rounding makes the image differ slightly from the rect, and these scales take up the
    // difference: a width of 100.4 gives 100 pixels and kx of about 0.996.
    const double kx = W / rect.width(), ky = H / rect.height();
    {
        // The initialiser sets the flag and binds to it, and the destructor clears it however the
        // block is left. The block also ends the painter before the image is read for screening.
        struct Stylizing {
            bool &flag;
            ~Stylizing() { flag = false; }
        } stylizing{halftoneStylizing_ = true};
        QPainter ip(&image);
        ip.setRenderHints(p.renderHints());
        ip.scale(kx, ky);
        ip.translate(-rect.topLeft());
        drawAnnotation(ip, a, rect, index); // the flag keeps this inner call plain
    }
    const QRectF b = AnnotationGeometry::annotationBounds(a);
    // The annotation's bounds in image pixels: with a rect starting at x 10 and kx 1, bounds at x
    // 60 become 50.
    const QRectF fade((b.x() - rect.x()) * kx, (b.y() - rect.y()) * ky, b.width() * kx,
                      b.height() * ky);
    const std::optional<QImage> screened =
        HalftoneStylize::applyHalftoneFilter(image, a, true, true, fade);
    if (!screened)
        return false;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect, *screened);
    if (a.tool == Tool::callout) {
        // The words stay sharp: laid over the screened plate, turned with the callout.
        p.setTransform(AnnotationGeometry::turnTransform(a), true);
        CalloutPainter::drawCalloutText(p, a, CalloutGeometry::calloutPlate(a),
                                        a.fillColor.value_or(a.color), a.opacity);
    }
    p.restore();
    return true;
}

// Paints an upright, opaque copy into a bitmap, projects the bitmap's corners, and draws the
// warped result about the centre of the padded bounds. Rotation and flips come from the turn
// drawBody has put on p. Each false return comes before p is touched.
bool CanvasRenderer::drawWarpedBody(QPainter &p, const Annotation &a, const QRectF &rect,
                                    std::optional<std::int64_t> index) {
    const double margin = AnnotationGeometry::warpPadding(a);
    const QRectF B =
        AnnotationGeometry::annotationBounds(a).adjusted(-margin, -margin, margin, margin);
    if (!(B.width() > 0.5 && B.height() > 0.5))
        return false;
    const Perspective3D::Projector proj = Perspective3D::projector(B.size(), a.yaw, a.pitch, 0);
    // R is the area rendered and may grow for text whose glyphs reach past the bounds. The
    // projector and the centre C stay tied to B, so a larger R does not shift the perspective.
    QRectF R = B;
    if (a.tool == Tool::text) {
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        const QPointF origin = a.filled ? a.start + QPointF(m.padX, m.padY) : a.start;
        const QRectF ink = TextGlyphOutlines::textGlyphPath(a, origin, m).boundingRect();
        // Room around the glyphs for shadow and outlines: a shadow with outlines of 3 and 2 gives
        // 8 + 3 + 2 + 6 = 19 on every side.
        const double g = (a.hasTextShadow ? 8 : 0) + a.outlineWidth + a.outline2Width + 6;
        if (!ink.isEmpty())
            R = R.united(ink.adjusted(-g, -g, g, g));
    }
    if (!(R.width() > 0.5 && R.height() > 0.5))
        return false;
    const QTransform t = p.transform();
    // The painter's scale along x, whatever its rotation: at scale 2 turned by 90 degrees, m11 is
    // 0 and m12 is 2, so k is 2. It stays at least 1 when zoomed out.
    const double k = std::clamp(std::hypot(t.m11(), t.m12()), 1.0, 8.0);
    const double W = std::round(R.width() * k), H = std::round(R.height() * k);
    // The product is taken in doubles, so it cannot overflow an int. An R of 1000 by 800 at k 8
    // would need 51.2 million pixels and falls back to the flat body.
    if (W < 1 || H < 1 || W * H > 40'000'000)
        return false;
    QImage bitmap(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return false;
    bitmap.fill(Qt::transparent);
    Annotation flat = a;
    // Zero yaw and pitch keep the nested drawing from warping again. Rotation, flips and opacity
    // are reset because p applies them to the finished picture, and they would otherwise count
    // twice.
    flat.yaw = flat.pitch = flat.rotation = 0;
    flat.flipH = flat.flipV = false;
    flat.opacity = 1;
    flat.shadowStrength = 0;
    flat.shadows.clear();
    {
        QPainter bp(&bitmap);
        bp.setRenderHints(p.renderHints());
        bp.scale(W / R.width(), H / R.height());
        bp.translate(-R.topLeft());
        drawAnnotation(bp, flat, rect, index);
    }
    const QPointF C = B.center();
    // Corners run clockwise from the top left, relative to C; the warped rect is relative to C as
    // well, which is why C is added back when drawing.
    const std::vector<QPointF> quad{proj.map(R.topLeft() - C, 0), proj.map(R.topRight() - C, 0),
                                    proj.map(R.bottomRight() - C, 0),
                                    proj.map(R.bottomLeft() - C, 0)};
    const auto warped = Perspective3D::warp(bitmap, R.size(), quad);
    if (!warped)
        return false;
    p.save();
    p.setOpacity(p.opacity() * std::clamp(a.opacity, 0.0, 1.0));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(C + warped->rect.topLeft(), warped->rect.size()), warped->image);
    p.restore();
    return true;
}

void CanvasRenderer::drawCropVeil(QPainter &p, const Annotation &a, const QRectF &rect) {
    const QRectF box = QRectF(a.start, a.end).normalized();
    // A clip inside the box, clear of its frame line and of the pixels its edges blend into,
    // gets nothing of the veil: a repaint of areas within the crop skips rasterising the veil,
    // which spans the whole canvas.
    if (p.hasClipping()) {
        // The size of one device pixel in document units: at scale 2 the determinant is 4, pixel
        // is 0.5 and the clearance is 2. The floor avoids dividing by zero under a collapsed
        // transform.
        const double pixel = 1 / std::max(std::sqrt(std::abs(p.transform().determinant())), 1e-6);
        const double clear = 1 + 2 * pixel;
        if (box.adjusted(clear, clear, -clear, -clear).contains(p.clipBoundingRect()))
            return;
    }
    QPainterPath veil;
    // Points inside the box lie in both rectangles, an even count, and so stay unfilled.
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(rect);
    veil.addRect(box);
    p.fillPath(veil, QColor(0, 0, 0, 128));
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
}

// Tries the sources in order: a clip shown by the GPU, the current video frame, the stored
// picture, then the icon painter. The badge is drawn after restore, so neither mask nor opacity
// affects it.
void CanvasRenderer::drawObjectBody(QPainter &p, const Annotation &a, const QRectF &,
                                    std::optional<std::int64_t> index) {
    const QRectF box = QRectF(a.start, a.end).normalized();
    const auto clipToMask = [&] {
        // Intersecting keeps the repaint clip already on the painter; replacing it would let the
        // object draw outside the repainted area.
        if (const auto mask = ShapePaths::maskShapePath(a, box))
            p.setClipPath(*mask, Qt::IntersectClip);
    };
    const auto drawBadge = [&] {
        if (!a.videoObjectPath.isEmpty() && ImageObjectPainter::fileMissing(a.videoObjectPath))
            ImageObjectPainter::drawMissingLinkBadge(p, box, a.videoObjectPath);
    };
    if (index) {
        if (view_.gpuClipIndices.count(*index) && !options_.isExporting)
            return; // the GPU playback shows this clip
        if (const auto it = view_.videoObjectFrames.find(*index);
            it != view_.videoObjectFrames.end()) {
            p.save();
            clipToMask();
            p.setOpacity(p.opacity() * std::clamp(a.opacity, 0.0, 1.0));
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QImage frame = caches_.clipGrades.graded(it->second, *index, a);
            drawInRowBands(p, box, [&] { p.drawImage(box, frame); });
            p.restore();
            drawBadge();
            return;
        }
    }
    if (a.imagePNG) {
        QImage image = caches_.annoImages.image(*a.imagePNG);
        if (!image.isNull()) {
            if (a.silhouetteEnabled) // no silhouette (no subject found): the plain picture
                if (QImage look = caches_.silhouettes.image(a, image, *a.imagePNG); !look.isNull())
                    image = std::move(look);
            QRectF source = imageBalanceFromRect(a, image.size());
            if (source.isEmpty())
                source = QRectF(QPointF(0, 0), image.size());
            p.save();
            clipToMask();
            p.setOpacity(p.opacity() * std::clamp(a.opacity, 0.0, 1.0));
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            drawInRowBands(p, box, [&] { p.drawImage(box, image, source); });
            p.restore();
            drawBadge();
            return;
        }
    }
    // An object whose stored picture gave a null image also arrives here. It gets no icon, at most
    // the badge.
    if (!a.imagePNG) {
        const auto it = painters_.bodies.find(PaintFamily::icons);
        if (it == painters_.bodies.end() || !it->second)
            noteSkippedFamily(PaintFamily::icons);
        else
            it->second(
                PaintCall{p, a, box, index, a.opacity, doc_, nullptr, &below_, halftoneStylizing_});
    }
    drawBadge();
}

// --- Helpers

QRectF CanvasRenderer::imageBalanceFromRect(const Annotation &a, QSizeF size) {
    // An empty result makes drawObjectBody use the whole picture.
    if (!a.imageBalanceCrop || a.imageBalanceCrop->size() != 4)
        return {};
    const auto &c = *a.imageBalanceCrop;
    const double W = size.width(), H = size.height();
    // The crop holds fractions x, y, width and height, with y measured from the bottom edge. For a
    // 200 by 100 picture, {0.1, 0.1, 0.5, 0.6} gives x 20, y 100 - 10 - 60 = 30, width 100 and
    // height 60.
    return QRectF(W * c[0], H - H * c[1] - H * c[3], W * c[2], H * c[3]);
}

} // namespace pictavo
