/*
 * Computes where the card, its screenshot and the canvas around them lie. The content rectangle
 * comes first, from the screenshot less its crop; bgLayout then sizes the card, grows the canvas
 * around it for padding, shadows and ratio, and places the card by alignment, margin and offset.
 * The resulting layout converts document points to canvas points and can be read backwards into
 * alignment fractions. Nothing is cached here, so a layout is valid only for the framing and
 * content it was made from.
 */
#include "canvas/layout/CardLayout.h"

#include "canvas/layout/FrameMetrics.h"
#include "document/ShadowSpec.h"
#include "document/payload/CanvasFraming.h"
#include "document/payload/FramingBounds.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

using framingbounds::bounded;

// The content's top-left lands on the image's top-left: with content starting at x 10, the image
// at x 50 and scale 2, document x 30 gives 50 + 2 * 20 = 90.
QPointF BGLayout::toCanvas(QPointF p, const QRectF &content) const {
    return image.topLeft() + contentScale * (p - content.topLeft());
}

QRectF BGLayout::toCanvas(const QRectF &r, const QRectF &content) const {
    return QRectF(toCanvas(r.topLeft(), content), r.size() * contentScale);
}

// The same result as toCanvas for the point (0, 0), which may lie outside the shown content when
// the card is cropped.
QPointF BGLayout::documentAnchor(const QRectF &content) const {
    return image.topLeft() - contentScale * content.topLeft();
}

// The thresholds treat lengths up to half a point and turns up to 1e-4 as no framing, and a NaN
// fails each comparison, so it does not count either.
bool hasFraming(const CanvasFraming &f) {
    if (f.bgPadding > 0.5 || f.bgInset > 0.5 || f.bgInset2 > 0.5 || f.bgCorner > 0.5)
        return true;
    if (f.bgShadowsOn && std::any_of(f.bgShadowSpecs.begin(), f.bgShadowSpecs.end(),
                                     [](const ShadowSpec &s) { return s.opacity > 0.001; }))
        return true;
    return std::abs(f.bgRotation) > 1e-4 || std::abs(f.bgYaw) > 1e-4 ||
           std::abs(f.bgPitch) > 1e-4 || std::abs(f.bgOffsetX) > 0.5 || std::abs(f.bgOffsetY) > 0.5;
}

double shadowCanvasMargin(bool shadowsOn, const std::vector<ShadowSpec> &layers) {
    if (!shadowsOn)
        return 0;
    double margin = 0;
    // Layers overlap, so the neediest one decides and they are not summed. Spread 0, blur 20 and
    // offset (3, 4) need 0 + 30 + 5 = 35 points; a long shadow counts its distance twice and needs
    // 40.
    for (const ShadowSpec &s : layers) {
        if (!(s.opacity > 0.001))
            continue;
        const double d = std::hypot(s.offsetX, s.offsetY);
        double need = std::abs(s.spread) + 1.5 * s.blur + d;
        if (s.type == ShadowSpec::Kind::long_ || s.type == ShadowSpec::Kind::longSolid)
            need += d;
        // A layer with unusable numbers takes no room rather than an endless canvas.
        if (std::isfinite(need))
            margin = std::max(margin, need);
    }
    return std::round(std::min(margin, framingbounds::kLimit));
}

double shadowCanvasMargin(const CanvasFraming &f) {
    return shadowCanvasMargin(f.bgShadowsOn, f.bgShadowSpecs);
}

QRectF effectiveContentRect(const CanvasFraming &f, QSizeF imagePointSize,
                            const std::optional<QRectF> &balanced) {
    QRectF r(0, 0, std::max(bounded(imagePointSize.width(), 0), 0.0),
             std::max(bounded(imagePointSize.height(), 0), 0.0));
    if (f.bgAutoBalance && balanced && std::isfinite(balanced->x()) &&
        std::isfinite(balanced->y()) && std::isfinite(balanced->width()) &&
        std::isfinite(balanced->height()))
        r = *balanced;
    // Crops this small are leftovers of a slider, not a crop: the rect stays exactly as it is.
    if (bounded(f.bgCropTop, 0) <= 0.001 && bounded(f.bgCropBottom, 0) <= 0.001 &&
        bounded(f.bgCropLeft, 0) <= 0.001 && bounded(f.bgCropRight, 0) <= 0.001)
        return r;
    const auto crop = [](double v) { return std::clamp(bounded(v, 0), 0.0, 0.95); };
    double top = crop(f.bgCropTop), bottom = crop(f.bgCropBottom);
    double left = crop(f.bgCropLeft), right = crop(f.bgCropRight);
    // Keeps the remaining size positive: 0.5 and 0.4 leave a tenth of the height, while 0.6 and
    // 0.5 would make it negative, so both are dropped. The other axis keeps its own crop.
    if (top + bottom >= 0.97)
        top = bottom = 0;
    if (left + right >= 0.97)
        left = right = 0;
    return QRectF(r.x() + r.width() * left, r.y() + r.height() * top,
                  r.width() * (1 - left - right), r.height() * (1 - top - bottom));
}

namespace {

// A ratio this far from 1 would only stretch the canvas towards infinity.
constexpr double kRatioLimit = 1000;

} // namespace

BGLayout bgLayout(const CanvasFraming &f, const QRectF &content) {
    const double cw = std::max(bounded(content.width(), 0), 0.0);
    const double ch = std::max(bounded(content.height(), 0), 0.0);
    BGLayout L;
    // This shortcut leaves the scale and the corners at their defaults and does not look at the
    // card scale, the ratio or the alignment.
    if (f.bgFrame == FrameStyle::none && f.bgKind == BGKind::none && !hasFraming(f) &&
        !f.bgCanvasSize) {
        const QRectF whole(0, 0, cw, ch);
        L.canvas = QSizeF(cw, ch);
        L.card = L.image = L.bb = L.screenClip = whole;
        return L;
    }

    const double scale = std::max(bounded(f.bgScale, 1), 0.0);
    const double W = cw * scale, H = ch * scale;

    QSizeF cardSize;
    QRectF imageRel;
    std::optional<QRectF> screenRel;
    double e = 1;
    const std::optional<FrameMetrics> m = frameMetrics(f.bgFrame, QSizeF(W, H), f.bgIpadLandscape);
    if (!m) {
        const double inset = bounded(f.bgInset, 0) + bounded(f.bgInset2, 0);
        cardSize = QSizeF(W + 2 * inset, H + 2 * inset);
        imageRel = QRectF(inset, inset, W, H);
        // A radius beyond half the shorter side could not be drawn, so it stops there.
        L.corner =
            std::min(bounded(f.bgCorner, 0), std::min(cardSize.width(), cardSize.height()) / 2);
        // Subtracting the rings keeps the two curves concentric: corner 20 with rings of 8 gives
        // 12 for the image.
        L.imageCorner = std::max(L.corner - inset, 0.0);
    } else {
        cardSize = m->total;
        L.corner = m->corner;
        L.imageCorner = m->screenCorner;
        if (isDeviceFrame(f.bgFrame)) {
            // The screenshot fills the device's screen, keeping its aspect, centred on it.
            const QRectF s = m->screen;
            // The larger factor makes the image cover the screen, and the excess hangs over
            // equally on both sides. A 400 x 300 image on a 200 x 300 screen gets max(0.5, 1) = 1
            // and passes the screen by 100 on the left and right; screenRel keeps the visible
            // part.
            e = std::max(W > 0 ? s.width() / W : 0, H > 0 ? s.height() / H : 0);
            // Empty content gives factor 0, which would make the content scale 0 and break
            // conversions that divide by it.
            if (!(e > 0) || !std::isfinite(e))
                e = 1;
            imageRel = QRectF(s.x() - (W * e - s.width()) / 2, s.y() - (H * e - s.height()) / 2,
                              W * e, H * e);
            screenRel = s;
        } else {
            imageRel = m->screen;
        }
    }

    // The rotated card's bounding size.
    const double theta = bounded(f.bgRotation, 0);
    const double ac = std::abs(std::cos(theta)), as = std::abs(std::sin(theta));
    const auto rotated = [&](QSizeF s) {
        // No turn returns the size untouched, with no rounding from the trigonometry.
        return theta == 0
                   ? s
                   : QSizeF(s.width() * ac + s.height() * as, s.width() * as + s.height() * ac);
    };
    const QSizeF extent = rotated(cardSize);
    const double G = extent.width(), F = extent.height();

    double canvasW, canvasH;
    if (f.bgCanvasSize) {
        canvasW = bounded(f.bgCanvasSize->width(), 0);
        canvasH = bounded(f.bgCanvasSize->height(), 0);
    } else {
        // Inset and window chrome lie inside the padding; a device body is padded around.
        const QSizeF padded = rotated(screenRel ? cardSize : QSizeF(W, H));
        const double P = bounded(f.bgPadding, 0);
        const double S = shadowCanvasMargin(f);
        // Padding is measured from the image but shadow room from the whole card, and the larger
        // demand wins. An unrotated image 400 wide with rings of 10, padding 30 and shadow room 35
        // gives max(460, 490) = 490.
        canvasW = std::max(2 * P + padded.width(), 2 * S + G);
        canvasH = std::max(2 * P + padded.height(), 2 * S + F);
        const double r = bounded(f.bgRatio, 0);
        if (r > 0) {
            const double ratio = std::clamp(r, 1 / kRatioLimit, kRatioLimit);
            // The ratio is reached by growing one side, so padding and shadows keep their room:
            // 400 x 300 at ratio 2 becomes 600 x 300.
            if (canvasW / canvasH < ratio)
                canvasW = ratio * canvasH;
            else
                canvasH = canvasW / ratio;
        }
    }
    L.canvas = QSizeF(canvasW, canvasH);

    const double em = bounded(f.bgEdgeMargin, 0);
    const double ax = bounded(f.bgAlignX, 0.5), ay = bounded(f.bgAlignY, 0.5);
    // Alignment 0 puts the box at the margin, 1 puts it a margin short of the far edge, and at 0.5
    // the margin cancels out. The offset is added last, so it can push the card past either.
    const double bx = (canvasW - G) * ax + (1 - 2 * ax) * em + bounded(f.bgOffsetX, 0);
    const double by = (canvasH - F) * ay + (1 - 2 * ay) * em + bounded(f.bgOffsetY, 0);
    L.bb = QRectF(bx, by, G, F);
    // The unrotated card shares its centre with the bounding box, so turning it about that centre
    // fills the box exactly.
    L.card = QRectF(bx + (G - cardSize.width()) / 2, by + (F - cardSize.height()) / 2,
                    cardSize.width(), cardSize.height());
    L.image = imageRel.translated(L.card.topLeft());
    L.screenClip =
        screenRel ? screenRel->translated(L.card.topLeft()) : QRectF(0, 0, canvasW, canvasH);
    L.contentScale = e * scale;
    return L;
}

CardAlign effectiveCardAlign(const CanvasFraming &f, const BGLayout &layout) {
    const double em = bounded(f.bgEdgeMargin, 0);
    const auto axis = [em](double canvas, double span, double pos, double align,
                           double offset) -> std::optional<double> {
        // Solves the placement formula of bgLayout for the alignment, with the offset folded in.
        // Canvas 500, box 300, no margin, alignment 0.5 and offset 20 put the box at 120, and 120
        // / 200 gives 0.6. Free room near zero would blow the quotient up, hence the test below.
        const double free = canvas - span - 2 * em;
        if (std::abs(free) > 0.5)
            return (pos - em) / free;
        if (std::abs(offset) < 0.5)
            return align;
        return std::nullopt;
    };
    return {
        axis(layout.canvas.width(), layout.bb.width(), layout.bb.x(), f.bgAlignX, f.bgOffsetX),
        axis(layout.canvas.height(), layout.bb.height(), layout.bb.y(), f.bgAlignY, f.bgOffsetY)};
}

std::optional<DeviceFrameColor> deviceFrameColor(const CanvasFraming &f) {
    return DeviceFrameColors::resolve(f.frameColorOverride, f.bgFrame, f.bgFrameColor);
}

} // namespace pictavo
