/*
 * Paints the card: shadows, then window or device chrome or outline rings, and the screenshot.
 * drawCardBody picks one of four routes: framed, plain picture, ringed, or a bare card with shaped
 * corners. Where shadows apply, the outer ones go below the body and the inner ones over the
 * screenshot. Shadow layers are rendered from a silhouette callback and cached under a text key,
 * so whatever changes a silhouette must also change its signature. Both rings are described by one
 * type and filled by the same code.
 */
#include "canvas/card/CardBody.h"

#include "canvas/card/CardImages.h"
#include "canvas/card/FrameChrome.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardOutline.h"
#include "canvas/layout/FrameMetrics.h"
#include "canvas/painters/ObjectShadows.h"
#include "canvas/painters/PaintHelpers.h"
#include "canvas/painters/ShadowCache.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/GradientSpec.h"
#include "document/paint/GradientSpecOps.h"
#include "document/paint/Grain.h"
#include "document/paint/LinearGradients.h"
#include "document/paint/MeshGradients.h"
#include "imaging/ZeroedImage.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace pictavo::CardBody {

namespace {

using Silhouette = std::function<void(QPainter &, const QRectF &)>;

// Clamped because fromRgbF returns an invalid colour for an alpha outside 0 to 1.
QColor qcolor(const Color &c) {
    return QColor::fromRgbF(
        float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)),
        float(std::clamp(c.blue, 0.0, 1.0)), float(std::clamp(c.alpha, 0.0, 1.0)));
}

// These frames clip the screenshot to a screen area of their own; the others clip it to the card's
// rounded rectangle.
bool isDeviceStyle(FrameStyle s) {
    return s == FrameStyle::macbook || s == FrameStyle::imac || s == FrameStyle::iphone ||
           s == FrameStyle::android || s == FrameStyle::ipad;
}

// The fill settings of one outline. Several members are references into the framing, so a Ring
// must not outlive the CanvasFraming it was made from.
struct Ring {
    InsetKind kind;
    const std::optional<Color> &color;
    const std::vector<GradientStop> &stops;
    std::int64_t gradient;
    double angle;
    std::int64_t mesh;
    const std::optional<MeshSpec> &meshSpec;
    std::int64_t image;
    double blur, opacity, brightness;
};

// The values are positional and must follow the order of Ring's members; gradient, mesh and image
// are all integers, so a mix-up between them would still compile.
Ring outline1(const CanvasFraming &f) {
    return {f.bgInsetKind,  f.bgInsetColor,   f.bgInsetStops,     f.bgInsetGradient,
            f.bgInsetAngle, f.bgInsetMesh,    f.bgInsetMeshSpec,  f.bgInsetImage,
            f.bgInsetBlur,  f.bgInsetOpacity, f.bgInsetBrightness};
}

Ring outline2(const CanvasFraming &f) {
    return {f.bgInset2Kind,  f.bgInset2Color,   f.bgInset2Stops,     f.bgInset2Gradient,
            f.bgInset2Angle, f.bgInset2Mesh,    f.bgInset2MeshSpec,  f.bgInset2Image,
            f.bgInset2Blur,  f.bgInset2Opacity, f.bgInset2Brightness};
}

// Two or more stops make a custom gradient. With fewer, the numbered gradient is used, and a
// negative number counts as 0.
GradientSpec ringGradient(const Ring &r) {
    return r.stops.size() >= 2 ? GradientSpec{r.stops}
                               : LinearGradients::spec(std::max<std::int64_t>(r.gradient, 0));
}

// The colour that casts the shadow of the ringed card: only its alpha matters.
QColor insetColor(const Context &c) {
    const CanvasFraming &f = c.doc.framing;
    // The outermost ring casts the shadow: the second outline when it is wider than 0.5, else the
    // first.
    const Ring r = f.bgInset2 > 0.5 ? outline2(f) : outline1(f);
    switch (r.kind) {
    case InsetKind::solid:
        return r.color ? qcolor(*r.color) : c.images.screenshotEdgeColor(c.doc);
    case InsetKind::gradient:
        return qcolor(color(ringGradient(r), 0.5));
    case InsetKind::mesh: {
        const MeshSpec m = MeshGradients::spec(r.mesh);
        if (m.points.empty())
            return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1);
        const MeshPoint &pt = m.points.back();
        return QColor::fromRgbF(float(pt.r), float(pt.g), float(pt.b), 1);
    }
    default:
        return c.images.screenshotEdgeColor(c.doc);
    }
}

void drawScreenshot(QPainter &p, const Context &c, const QRectF &img) {
    const QImage shot = c.images.effectiveImage(c.doc, c.view);
    if (shot.isNull())
        return;
    p.save();
    // Multiplied into the painter's opacity, not set over it: a card at 0.5 on a painter at 0.5 is
    // drawn at 0.25.
    p.setOpacity(p.opacity() * std::clamp(c.doc.framing.bgOpacity, 0.0, 1.0));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(img, shot);
    p.restore();
}

// The card's shadow layers, rendered from the silhouette and cached by what shapes them.
void drawSpecShadows(QPainter &p, const Context &c, const QRectF &cardRect,
                     const std::vector<ShadowSpec> &specs, const Silhouette &silhouette,
                     const std::string &signature) {
    if (specs.empty())
        return;
    // The margin around the card that the layers need. All layers have the same size, so the
    // neediest spec decides it.
    double pad = 8;
    const double w = cardRect.width(), h = cardRect.height();
    for (const ShadowSpec &s : specs) {
        const double dist = std::hypot(s.offsetX, s.offsetY);
        const bool isLong =
            s.type == ShadowSpec::Kind::long_ || s.type == ShadowSpec::Kind::longSolid;
        // A long shadow reserves its distance twice, here and in need below; a cast one reserves
        // the card's height.
        const double extra = isLong ? dist : s.type == ShadowSpec::Kind::cast ? h : 0;
        const double t = std::clamp(s.taper, 0.0, 1.0);
        double taperExtra = 0;
        // The test on dist also keeps the divisions below away from a zero offset.
        if (isLong && t > 0.001 && dist > 0.01) {
            const double ux = std::abs(s.offsetX) / dist, uy = std::abs(s.offsetY) / dist;
            // For a 200 by 100 card with offset (100, 0) and taper 0.5, L is 100 / 0.5 + 100 = 300
            // and the extra margin is 0.5 * (300 - 100) = 100; the vertical term is negative and
            // drops out.
            const double L = dist / std::max(t, 0.0001) + ux * w / 2 + uy * h / 2;
            taperExtra = std::max({0.0, t * (ux * L - w / 2), t * (uy * L - h / 2)});
        }
        const double need =
            taperExtra + extra + dist + std::abs(s.spread) + 3 * std::max(s.blur, 0.0) + 8;
        // An infinite or NaN need is ignored, so one odd spec cannot spoil the margin for the
        // rest.
        if (std::isfinite(need))
            pad = std::max(pad, need);
    }
    // Bounds the layer size; a shadow that reaches further is cut off at this margin.
    pad = std::min(pad, 1200.0);
    const QRectF R = cardRect.adjusted(-pad, -pad, pad, pad);
    const QTransform tf = p.transform();
    const double floor = std::clamp(c.shadowScaleFloor, 0.25, 1.0);
    // Layer pixels per card unit. Taking the length of the transform's first row gives the scale
    // even when the painter is rotated.
    double C = std::clamp(std::hypot(tf.m11(), tf.m12()), floor, 6.0);
    // Limits a layer to about 40 million pixels: a 4000 by 4000 area at scale 2 would need 64
    // million, so C drops to about 1.58. The minimum of 0.5 wins over the limit for still larger
    // areas.
    if (C * C * R.width() * R.height() > 40'000'000)
        C = std::max(std::sqrt(40'000'000 / (R.width() * R.height())), 0.5);
    const int W = int(std::lround(C * R.width())), H = int(std::lround(C * R.height()));
    if (W < 1 || H < 1)
        return;

    // The key holds the card's size but not its position, so a card that only moved finds its
    // layers again. The silhouette is known to the key through the signature alone.
    std::ostringstream key;
    key.precision(6);
    key << "card|" << signature << '|' << cardRect.width() << 'x' << cardRect.height() << '|' << C;
    for (const ShadowSpec &s : specs)
        key << '|' << ObjectShadows::specKey(s);
    std::optional<ShadowCache::Entry> entry = c.shadows.find(key.str());
    if (!entry) {
        // Zeroed by the system: only the pages the silhouette covers are ever written.
        QImage M = zeroedImage(QSize(W, H));
        if (M.isNull())
            return;
        {
            QPainter sp(&M);
            sp.setRenderHint(QPainter::Antialiasing);
            sp.setRenderHint(QPainter::SmoothPixmapTransform);
            // Maps R's corner to pixel (0, 0): with pad 20 and C 2, the card's corner lands on
            // pixel (40, 40). The enclosing block ends this painter before the mask is read.
            sp.scale(C, C);
            sp.translate(-R.x(), -R.y());
            silhouette(sp, cardRect);
        }
        ShadowCache::Entry built;
        built.size = R.size();
        // One layer for each spec in the same order, as the drawing loop pairs images[i] with
        // specs[i].
        for (const ShadowSpec &s : specs) {
            built.images.push_back(ObjectShadows::build(M, C, s, C * cardRect.height(), pad * C));
            c.shadows.noteRender();
        }
        c.shadows.insert(key.str(), std::move(built));
        // Looked up again because built was moved away; if the cache kept no entry, no shadow is
        // drawn.
        entry = c.shadows.find(key.str());
        if (!entry)
            return;
    }
    // Runs from last to first, so the first spec ends up on top. The index is unsigned, and
    // testing it before the decrement ends the loop at 0 without wrapping.
    for (std::size_t i = specs.size(); i-- > 0;) {
        const ShadowSpec &s = specs[i];
        const QImage &layer = entry->images[i];
        if (layer.isNull())
            continue;
        const double a = std::clamp(s.opacity, 0.0, 1.0);
        if (a <= 0.001)
            continue;
        // The copy shares its pixels with the cached layer until it is painted on; the grain then
        // detaches it and leaves the cache entry as it was.
        QImage shown = layer;
        const QImage &tile = Grain::grainTile();
        if (s.grain > 0.001 && !tile.isNull()) {
            // The grain erases speckles from the layer; 96-point tiles from R's corner.
            QPainter g(&shown);
            g.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            g.setOpacity(std::min(1.1 * s.grain, 1.0));
            QBrush brush(tile);
            // Scales the tile to 96 points in layer pixels: with C 2 and a tile 256 pixels wide
            // the factor is 0.75, which gives 192 pixels.
            brush.setTransform(
                QTransform::fromScale(96 * C / tile.width(), 96 * C / tile.height()));
            g.fillRect(shown.rect(), brush);
        }
        p.save();
        p.setOpacity(p.opacity() * a);
        p.setCompositionMode(s.blend == ShadowSpec::Blend::multiply
                                 ? QPainter::CompositionMode_Multiply
                                 : QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(R, shown);
        p.restore();
    }
}

// The flat colours fill fillPath, but the matte, gradient, mesh and image are drawn over area as a
// whole and rely on the clip that drawRing has set.
void fillRing(QPainter &p, const Context &c, const Ring &r, const QRectF &area,
              const QPainterPath &fillPath) {
    const auto edgeFill = [&] { p.fillPath(fillPath, c.images.screenshotEdgeColor(c.doc)); };
    switch (r.kind) {
    case InsetKind::auto_:
        // The matte is the screenshot grown by the inner ring: drawn into the ring's own area,
        // not the whole card, so its hole lines up with the screenshot and nothing below shows
        // between them.
        if (auto matte = c.images.insetMatteImage(c.doc, c.view)) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(area, *matte);
        } else {
            edgeFill();
        }
        break;
    case InsetKind::solid:
        if (r.color)
            p.fillPath(fillPath, qcolor(*r.color));
        else
            edgeFill();
        break;
    case InsetKind::gradient:
        LinearGradients::draw(p, ringGradient(r), area, r.angle);
        break;
    case InsetKind::mesh:
        MeshGradients::draw(p, r.meshSpec ? *r.meshSpec : MeshGradients::spec(r.mesh), area);
        break;
    case InsetKind::image:
        // The capture (index -1) or a background source, blurred; the edge colour without one.
        if (const auto src = c.images.blurredSource(c.doc, r.image, r.blur))
            PaintHelpers::drawAspectFill(p, *src, area);
        else
            edgeFill();
        break;
    }
}

void drawRing(QPainter &p, const Context &c, const Ring &r, const QPainterPath &clip,
              const QRectF &area, const QPainterPath &fillPath) {
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    const double opacity = std::clamp(r.opacity, 0.0, 1.0);
    if (opacity < 0.999) {
        // The ring as one layer, so overlapping fills do not show through each other.
        const QRectF dev = p.transform().mapRect(c.layout.card).adjusted(-1, -1, 1, 1);
        QImage layer(dev.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setRenderHints(p.renderHints());
            // A combined transform acts on points before the one already set, so they pass through
            // p's transform first and are then moved by the layer's corner, onto the same pixels
            // as in p.
            lp.translate(-dev.topLeft());
            lp.setTransform(p.transform(), true);
            lp.setClipPath(clip);
            fillRing(lp, c, r, area, fillPath);
        }
        p.save();
        // The layer is already in device pixels, so drawing it under p's transform would scale it
        // twice. The ring's clip stays in force.
        p.resetTransform();
        p.setOpacity(p.opacity() * opacity);
        p.drawImage(dev.topLeft(), layer);
        p.restore();
    } else {
        fillRing(p, c, r, area, fillPath);
    }
    // Still under the ring's clip, so the overlay cannot reach beyond it although it is given the
    // whole area.
    PaintHelpers::applyBrightnessOverlay(p, r.brightness, area);
    p.restore();
}

void drawChromeCard(QPainter &p, const Context &c, bool drawShadow,
                    const std::vector<ShadowSpec> &outer, const std::vector<ShadowSpec> &inner) {
    const CanvasFraming &f = c.doc.framing;
    const BGLayout &lay = c.layout;
    const bool device = isDeviceStyle(f.bgFrame);
    const QRectF screen = device ? lay.screenClip : lay.image;
    // The chrome is drawn in coordinates that start at the card's corner: a card at (40, 30) with
    // its screen at (60, 70) gives (20, 40).
    const QRectF rel(screen.topLeft() - lay.card.topLeft(), screen.size());
    const auto frameColor = deviceFrameColor(f);
    // Draws the visible frame and also serves as the shadow silhouette, so the shadows follow the
    // frame's real outline.
    const auto chrome = [&](QPainter &q, const QRectF &card) {
        q.save();
        q.translate(card.topLeft());
        FrameChrome::drawFrameChrome(q, f.bgFrame, card.size(), rel, lay.corner, frameColor);
        q.restore();
    };
    std::ostringstream sig;
    sig << "chrome" << int(f.bgFrame) << '|' << rel.x() << ',' << rel.y() << ',' << rel.width()
        << ',' << rel.height() << '|' << lay.corner;
    if (drawShadow)
        drawSpecShadows(p, c, lay.card, outer, chrome, sig.str());
    chrome(p, lay.card);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    if (device)
        clip.addRoundedRect(lay.screenClip, lay.imageCorner, lay.imageCorner);
    else
        clip.addRoundedRect(lay.card, lay.corner, lay.corner);
    p.setClipPath(clip, Qt::IntersectClip);
    drawScreenshot(p, c, lay.image);
    p.restore();
    p.save();
    p.translate(lay.card.topLeft());
    // Drawn after the screenshot, which would otherwise cover it.
    FrameChrome::drawDeviceOverlay(p, f.bgFrame, rel);
    p.restore();
    if (drawShadow)
        drawSpecShadows(p, c, lay.card, inner, chrome, sig.str());
}

// Names the values that shape the silhouette. A value that alters the path but is left out here
// would let a changed card find its old shadow layers.
std::string pathSignature(const char *kind, const CanvasFraming &f, const BGLayout &lay,
                          const QColor &color) {
    std::ostringstream s;
    s << kind << '|' << lay.corner << '|' << lay.imageCorner << '|' << int(f.bgCornerStyle) << '|'
      << f.bgInset << '|' << f.bgInset2 << '|' << color.alpha();
    for (double r : f.bgCornerRadii.value_or(std::vector<double>{}))
        s << ',' << r;
    s << '|' << lay.image.width() << 'x' << lay.image.height();
    return s.str();
}

} // namespace

// In this state drawCardBody draws the bare screenshot, with no shadows, rings or corner clip.
bool drawsPlainPicture(const CanvasDocument &doc) {
    const CanvasFraming &f = doc.framing;
    return f.bgFrame == FrameStyle::none && f.bgKind == BGKind::none && !doc.hasFraming();
}

void drawCardBody(QPainter &p, const Context &c, bool drawShadow) {
    if (c.videoBaseGap)
        return;
    const CanvasFraming &f = c.doc.framing;
    const BGLayout &lay = c.layout;
    const QRectF img = lay.image;
    // The checker lies beneath the screenshot and is limited to the screen: an export, a
    // background, any framing, a blank canvas or a reduced opacity leaves it out.
    if (c.doc.videoBlankChecker && !c.isExporting && !(f.bgKind != BGKind::none) &&
        !c.doc.hasFraming() && !c.doc.image().isBlankCanvas && !(f.bgOpacity < 0.999))
        PaintHelpers::drawDeviceAlignedChecker(p, img, 10, 0.85, 0.62);
    // Split because inner shadows are painted over the finished card and all other kinds beneath
    // it.
    std::vector<ShadowSpec> outer, inner;
    if (f.bgShadowsOn)
        for (const ShadowSpec &s : f.bgShadowSpecs) {
            // The negated comparison also skips an opacity that is NaN.
            if (!(s.opacity > 0.001))
                continue;
            (s.type == ShadowSpec::Kind::inner ? inner : outer).push_back(s);
        }
    // A frame takes over the whole card: the outline rings are not drawn with it.
    if (f.bgFrame != FrameStyle::none) {
        drawChromeCard(p, c, drawShadow, outer, inner);
        return;
    }
    if (drawsPlainPicture(c.doc)) {
        drawScreenshot(p, c, img);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    if (f.bgInset + f.bgInset2 > 0.5) {
        const QPainterPath P = CardOutline::cardShapePath(f, lay.card, lay.corner, 0);
        const QColor ic = insetColor(c);
        // Ignores the rectangle it is given and fills P where it lies. That fits only because
        // drawSpecShadows is called with the same card the path was built from.
        const Silhouette insetSil = [&](QPainter &q, const QRectF &) { q.fillPath(P, ic); };
        const std::string sig = pathSignature("inset", f, lay, ic);
        if (drawShadow) {
            // The silhouette is drawn in card-relative terms: shift the path to the card.
            drawSpecShadows(p, c, lay.card, outer, insetSil, sig);
        }
        if (f.bgInset2 > 0.5) {
            // The hole is 1 smaller on each side than what is drawn into it, so the layers overlap
            // and no seam shows. With bgInset2 at 10 the hole starts at 11, while the inner ring
            // starts at 10.
            const QPainterPath Q =
                f.bgInset > 0.5
                    ? CardOutline::cardInsetPath(f, lay.card, lay.corner, f.bgInset2 + 1)
                    : CardOutline::cardImagePath(f, img.adjusted(1, 1, -1, -1), lay);
            QPainterPath band = P;
            band.addPath(Q);
            // With odd-even filling the area inside both paths is left out, which cuts Q out of P.
            band.setFillRule(Qt::OddEvenFill);
            drawRing(p, c, outline2(f), band, lay.card, P);
        }
        if (f.bgInset > 0.5) {
            const QRectF R = lay.card.adjusted(f.bgInset2, f.bgInset2, -f.bgInset2, -f.bgInset2);
            const QPainterPath S = CardOutline::cardInsetPath(f, lay.card, lay.corner, f.bgInset2);
            // S has no hole, so this ring also fills the area behind the screenshot, which is
            // drawn over it next.
            drawRing(p, c, outline1(f), S, R, S);
        }
        p.save();
        p.setClipPath(CardOutline::cardImagePath(f, img, lay), Qt::IntersectClip);
        drawScreenshot(p, c, img);
        p.restore();
        if (drawShadow)
            drawSpecShadows(p, c, lay.card, inner, insetSil, sig);
        return;
    }
    // T is both the shadow silhouette and the clip of the screenshot, so the two share the same
    // corners.
    const QPainterPath T = CardOutline::cardImagePath(f, img, lay);
    const QColor edge = c.images.screenshotEdgeColor(c.doc);
    const Silhouette plain = [&](QPainter &q, const QRectF &) { q.fillPath(T, edge); };
    const std::string sig = pathSignature("plain", f, lay, edge);
    if (drawShadow)
        drawSpecShadows(p, c, img, outer, plain, sig);
    p.save();
    p.setClipPath(T, Qt::IntersectClip);
    drawScreenshot(p, c, img);
    p.restore();
    // The same signature as for the outer shadows is enough, since the key also lists the specs.
    if (drawShadow)
        drawSpecShadows(p, c, img, inner, plain, sig);
}

} // namespace pictavo::CardBody
