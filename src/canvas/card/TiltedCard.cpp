#include "canvas/card/TiltedCard.h"

#include "canvas/card/DeckFaces.h"
#include "canvas/card/DeckImage.h"
#include "canvas/card/DesktopStand.h"
#include "canvas/card/DeviceNumbers.h"
#include "canvas/card/PhoneFaces.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/FrameHelpers.h"
#include "canvas/layout/FrameMetrics.h"
#include "canvas/painters/ObjectShadows.h"
#include "canvas/painters/OffscreenImage.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace pictavo::TiltedCard {

using DeviceFaces::Face;
using DeviceFaces::FaceList;
using DeviceFaces::Vertex;

namespace {

// Truncates towards zero; values beyond the integer range (or not finite) read as 0.
long long truncated(double v) {
    if (!std::isfinite(v) || std::abs(v) > 9e15)
        return 0;
    return static_cast<long long>(v);
}

long long rounded(double v) {
    if (!std::isfinite(v) || std::abs(v) > 9e15)
        return 0;
    return static_cast<long long>(std::round(v)); // halves away from zero
}

std::string rel(const QRectF &r, const QRectF &card) {
    return std::to_string(truncated(r.left() - card.left())) + "," +
           std::to_string(truncated(r.top() - card.top())) + "," +
           std::to_string(truncated(r.width())) + "," + std::to_string(truncated(r.height()));
}

std::string colourKey(const Color &c) {
    std::string s;
    for (double v : {c.red, c.green, c.blue, c.alpha})
        s += std::to_string(rounded(v * 10000)) + ",";
    return s;
}

} // namespace

std::optional<ShadowSpec> compositionShadow(const CanvasFraming &f) {
    if (!f.bgShadowsOn)
        return std::nullopt;
    for (const ShadowSpec &s : f.bgShadowSpecs)
        if (s.opacity > 0.001 && std::isfinite(s.opacity))
            return s;
    return std::nullopt;
}

double compositionShadowScale(const CanvasFraming &f, double ppp) {
    const auto layer = compositionShadow(f);
    const double blur = layer && std::isfinite(layer->blur) ? std::max(layer->blur, 0.0) : 0;
    // A wide blur leaves no detail finer than a fraction of its width, so the shadow is built
    // from a reduced copy (sigma about four pixels there) and enlarged when drawn: the cost no
    // longer follows the canvas's pixel count.
    return blur > 0 ? std::clamp(4.0 / blur, std::min(ppp, 0.25), ppp) : ppp;
}

void drawComposition(QPainter &p, const QImage &composed, const CanvasFraming &f,
                     const QRectF &target, double ppp, const ReducedRender &renderReduced,
                     const QRectF &shadowArea) {
    if (const auto layer = compositionShadow(f)) {
        ShadowSpec spec;
        spec.type = ShadowSpec::Kind::drop;
        spec.color = {0, 0, 0};
        spec.opacity = 0.9 * layer->opacity;
        spec.offsetX = 0;
        spec.offsetY = std::isfinite(layer->offsetY) ? layer->offsetY : 0;
        spec.blur = std::isfinite(layer->blur) ? std::max(layer->blur, 0.0) : 0;
        spec.spread = 0;
        const double scale = compositionShadowScale(f, ppp);
        QImage source = composed;
        QRectF shadowTarget = target;
        std::optional<QImage> painted;
        if (scale < ppp && renderReduced)
            painted = renderReduced(scale);
        if (painted && !painted->isNull()) {
            // Painted at the reduced scale: only the silhouette's coverage counts, and a small
            // raster costs a fraction of shrinking the full-size composition.
            source = *painted;
            if (!shadowArea.isEmpty())
                shadowTarget = shadowArea;
        } else if (!shadowArea.isEmpty() && shadowArea != target) {
            // The composition holds the faces alone, not the room the shadow spreads into.
            source = QImage();
        } else if (scale < ppp) {
            const QSize reduced(std::max(1, int(std::lround(composed.width() * scale / ppp))),
                                std::max(1, int(std::lround(composed.height() * scale / ppp))));
            source = composed.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        const QImage shadow = source.isNull()
                                  ? QImage()
                                  : ObjectShadows::build(source, scale, spec, source.height(), 0);
        if (!shadow.isNull()) {
            p.save();
            p.setOpacity(p.opacity() * std::clamp(spec.opacity, 0.0, 1.0));
            p.drawImage(shadowTarget, shadow);
            p.restore();
        }
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, composed);
    p.restore();
}

bool wanted(const CanvasFraming &f) {
    return isDeviceFrame(f.bgFrame) || std::abs(f.bgYaw) > 1e-4 || std::abs(f.bgPitch) > 1e-4;
}

double offscreenScale(bool isExporting, double backingScale, double magnification) {
    const double b = backingScale > 0 && std::isfinite(backingScale) ? backingScale : 2;
    if (isExporting)
        return b;
    const double m = magnification > 0 && std::isfinite(magnification) ? magnification : 1;
    return std::min(std::max(b * m, 0.6), b);
}

std::string bodySignature(const CanvasDocument &doc, const CanvasViewState &view,
                          const BGLayout &lay, double ppp) {
    const CanvasFraming &f = doc.framing;
    const QRectF &card = lay.card;
    std::string s = std::to_string(static_cast<long long>(f.bgFrame)) + "|" +
                    std::to_string(truncated(card.width())) + "x" +
                    std::to_string(truncated(card.height())) + "|";
    s += rel(lay.screenClip, card) + "|" + rel(lay.image, card) + "|" +
         std::to_string(truncated(lay.corner)) + "|" + std::to_string(truncated(lay.imageCorner)) +
         "|";
    // The shown part of the screenshot in its own points: where the card sits on the canvas does
    // not change the body, so a roll that regrows the canvas keeps it.
    s += rel(doc.effectiveContentRect(), QRectF());
    s += "|ppp" + std::to_string(rounded(ppp * 100));
    s += "|o" + std::to_string(rounded(f.bgOpacity * 1000));
    if (doc.videoTime)
        s += "|t" + std::to_string(rounded(*doc.videoTime * 1000));
    if (f.bgCornerRadii) {
        s += "|cr";
        for (std::size_t i = 0; i < f.bgCornerRadii->size(); ++i)
            s += (i ? "," : "") + std::to_string(truncated((*f.bgCornerRadii)[i]));
    }
    // What else shapes the body: its colour adjustment, halftone, corner style, the device
    // finish and the pixels themselves (a capture replaced by one of the same size).
    s += "|adj" + f.imageColor.toJson().dump();
    s += "|ht" + f.bgHalftone.toJson().dump();
    s += "|cs" + std::to_string(f.bgCornerStyle) + "|fc" + std::to_string(f.bgFrameColor);
    if (const auto finish = deviceFrameColor(f))
        s += "|fin" + finish->name.toStdString() + ":" + colourKey(finish->body) +
             (finish->accent ? colourKey(*finish->accent) : std::string());
    s += "|px" + std::to_string(doc.image().cgImage.cacheKey());
    if (view.videoFrameOverride)
        s += "|vf" + std::to_string(view.videoFrameOverride->cacheKey());
    return s;
}

void fillSlabSide(QPainter &p, const std::vector<QPointF> &front, const std::vector<QPointF> &back,
                  const Color &colour) {
    std::vector<QPointF> all = front;
    all.insert(all.end(), back.begin(), back.end());
    const std::vector<QPointF> hull = FrameHelpers::convexHull(all);
    if (hull.size() < 3)
        return;
    // The side covers half a point more all round, as a stroke of width 1 would, so no hairline
    // shows between it and the front; one fill of the grown hull costs a fraction of stroking
    // the hull's many points with antialiasing.
    std::vector<Vertex> outline;
    for (const QPointF &q : FrameHelpers::grownConvex(hull, 0.5))
        outline.push_back({q, 0});
    DeviceFaces::fill(p, outline, colour, false);
}

bool draw3DCard(QPainter &p, const Context &c) {
    if (c.videoBaseGap)
        return true; // nothing is drawn under a video's base gap
    const CanvasFraming &f = c.doc.framing;
    const BGLayout &lay = c.layout;
    const QRectF card = lay.card;
    const double W = card.width(), H = card.height();
    if (!(W > 1) || !(H > 1) || !std::isfinite(W) || !std::isfinite(H))
        return false;
    // A pose that is not finite (the automation server passes angles unchecked) has no
    // projection: the flat card stands in.
    if (!std::isfinite(f.bgYaw) || !std::isfinite(f.bgPitch) || !std::isfinite(f.bgRotation))
        return false;

    const bool device = isDeviceFrame(f.bgFrame);
    // The model-rendered mock-up first; the projected faces when it is off or fails.
    if (device) {
        if (c.doc.useSceneKitIPhone && c.mockupCache &&
            MockupCompositing::drawSceneKit(p, {c.doc, lay, c.effectiveImage, *c.mockupCache,
                                                c.isExporting, c.backingScale, c.magnification}))
            return true;
        // The faces draw instead: the display quad and outline of an earlier render (another
        // pose, another device) no longer describe the picture, so mapping and clicks must not
        // use them.
        c.doc.sceneKitScreenQuad.reset();
        c.doc.sceneKitDeviceHull.reset();
    }
    const double ppp = offscreenScale(c.isExporting, c.backingScale, c.magnification);

    // The body, reused for device styles while only the tilt changes.
    QImage body;
    std::string signature;
    if (device) {
        signature = bodySignature(c.doc, c.view, lay, ppp);
        if (c.cache && c.cache->signature == signature)
            body = c.cache->body;
    }
    if (body.isNull()) {
        const auto rendered = OffscreenImage::render(card.size(), card.topLeft(), ppp,
                                                     [&](QPainter &q) { c.drawBody(q, false); });
        if (!rendered)
            return false;
        body = *rendered;
        if (device)
            c.cache = BodyCache{signature, body};
    }

    double depth = DeviceNumbers::depth(f.bgFrame, W, f.bgDepth);
    if (!std::isfinite(depth))
        depth = 0;
    const QRectF screenLocal = lay.screenClip.translated(-card.topLeft());
    const DeviceNumbers::DeckParts parts =
        DeviceNumbers::deckParts(f.bgFrame, card.size(), screenLocal);
    const DeviceFaces::Projection pr =
        DeviceFaces::projection(W, H, card.center(), f.bgYaw, f.bgPitch, f.bgRotation);

    QRectF F = parts.region;
    if (f.bgFrame == FrameStyle::macbook)
        F = QRectF(screenLocal.left() - screenLocal.top(), parts.region.top(),
                   screenLocal.width() + 2 * screenLocal.top(), parts.region.height());

    // The front image: the part of the body that faces the viewer. Drawn through the projective
    // map it is read in place; a copy is made only for the warp and the silhouette.
    const double k = body.width() / W;
    QRect crop;
    if (F != QRectF(0, 0, W, H))
        crop = QRectF(F.left() * k, F.top() * k, F.width() * k, F.height() * k)
                   .toAlignedRect()
                   .intersected(body.rect());
    const auto frontCopy = [&] {
        if (crop.isEmpty())
            return body;
        QImage part = body.copy(crop);
        part.setDevicePixelRatio(k);
        return part;
    };

    // The warp works relative to the card centre, y downwards: the image's top-left on the
    // front's top-left corner.
    const QPointF cc = card.center();
    const auto at = [&](double lx, double ly, double z) { return pr.local(lx, ly, z); };
    const std::vector<Vertex> corners{at(F.left(), F.bottom(), 0), at(F.right(), F.bottom(), 0),
                                      at(F.right(), F.top(), 0), at(F.left(), F.top(), 0)};
    const std::vector<QPointF> quad{corners[3].p - cc, corners[2].p - cc, corners[1].p - cc,
                                    corners[0].p - cc};
    // The front is drawn through the painter's projective map where it can stand in for the
    // warp (every corner in front of the horizon): no warped copy is made per redraw.
    const auto frontMap = DeviceFaces::quadTransform(
        F.size(), {corners[3].p, corners[2].p, corners[1].p, corners[0].p});
    std::optional<Perspective3D::Warped> warped;
    if (!frontMap) {
        warped = Perspective3D::warp(frontCopy(), F.size(), quad);
        if (!warped)
            return false;
    }

    // The outline of the front face at depth 0 and at the back of the body.
    std::vector<QPointF> frontRing, backRing;
    for (const QPointF &o : FrameHelpers::roundedRectOutline(F.width(), F.height(), lay.corner)) {
        frontRing.push_back(at(F.left() + o.x(), F.top() + o.y(), 0).p);
        backRing.push_back(at(F.left() + o.x(), F.top() + o.y(), -depth).p);
    }

    const bool facesAway = std::cos(f.bgYaw) * std::cos(f.bgPitch) < 0;
    const bool framed = f.bgFrame != FrameStyle::none;
    const Color side = DeviceNumbers::sideColor(f);

    // Seen from behind, the card shows its silhouette in the side colour.
    std::optional<Perspective3D::Warped> backImage;
    if (facesAway && framed) {
        const QImage front = frontCopy();
        QImage silhouette(front.size(), QImage::Format_ARGB32_Premultiplied);
        if (!silhouette.isNull()) {
            silhouette.fill(Qt::transparent);
            {
                QPainter q(&silhouette);
                q.drawImage(QPoint(0, 0), front);
                q.setCompositionMode(QPainter::CompositionMode_SourceAtop);
                q.fillRect(silhouette.rect(), DeviceFaces::qColor(side));
            }
            silhouette.setDevicePixelRatio(front.devicePixelRatio());
            backImage = Perspective3D::warp(silhouette, F.size(), quad);
        }
    }

    double sortKey = DeviceFaces::meanDepth(corners);
    if (facesAway && framed && depth > 0.5)
        sortKey = DeviceFaces::meanDepth(
            {at(F.left(), F.bottom(), -depth), at(F.right(), F.bottom(), -depth),
             at(F.right(), F.top(), -depth), at(F.left(), F.top(), -depth)});

    FaceList faces;
    const std::optional<Perspective3D::Warped> shown = backImage ? backImage : warped;
    const bool slab = depth > 0.5 && framed;
    const QSizeF frontSize = F.size();
    faces.push_back(Face{sortKey, [=](QPainter &q) {
                             if (slab)
                                 fillSlabSide(q, frontRing, backRing, side);
                             if (shown)
                                 DeviceFaces::drawPlaced(q, *shown, cc);
                             else if (frontMap)
                                 DeviceFaces::drawMapped(q, body, frontSize, *frontMap,
                                                         crop.isEmpty() ? body.rect() : crop);
                         }});
    const auto append = [&faces](FaceList more) {
        faces.insert(faces.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    };
    if (parts.deck) {
        const auto finish = deviceFrameColor(f);
        const Color base = finish ? finish->body : DeckImage::defaultBase();
        const DeviceNumbers::Deck &deck = *parts.deck;
        append(DeckFaces::faces({deck, pr,
                                 DeckImage::paint(deck.width, deck.depth, deck.corner, base, ppp),
                                 side, base, f.bgFrame == FrameStyle::macbook}));
    }
    if (f.bgFrame == FrameStyle::imac) {
        const auto finish = deviceFrameColor(f);
        faces.push_back(
            DesktopStand::face(pr, screenLocal, depth, lay.canvas,
                               finish ? std::optional<Color>(finish->body) : std::nullopt));
    }
    if (f.bgFrame == FrameStyle::iphone || f.bgFrame == FrameStyle::android) {
        const PhoneFaces::Input phone{f.bgFrame, pr, depth, side};
        append(PhoneFaces::sideButtonFaces(phone, screenLocal.top()));
        append(PhoneFaces::backFaces(phone, sortKey));
        append(PhoneFaces::bottomFaces(phone));
    }
    DeviceFaces::sortFaces(faces);

    const QSizeF canvas = lay.canvas;
    if (!(canvas.width() > 1) || !(canvas.height() > 1)) {
        DeviceFaces::paintFaces(p, faces);
        return true;
    }
    // Only the part of the canvas the body and its shadow can reach is composed: the projected
    // box of the body (the buttons stand out to the sides, the camera out of the back), grown by
    // the shadow's reach, in whole points.
    const double reach =
        isDeviceFrame(f.bgFrame) ? std::max(0.08 * depth, 0.18 * screenLocal.top()) : 0;
    // The desktop's foot reaches out in front of the panel and its neck behind it.
    const bool stand = f.bgFrame == FrameStyle::imac;
    const double back = f.bgFrame == FrameStyle::iphone ? 1.6 * depth
                        : stand                         ? depth + 0.25 * W
                                                        : depth;
    // The laptop's deck folds out towards the viewer by its depth.
    const double ahead = stand ? 0.25 * W : parts.deck ? parts.deck->depth : 0;
    QRectF area;
    for (const double x : {-W / 2 - reach, W / 2 + reach})
        for (const double y : {-H / 2, H / 2})
            for (const double z : {ahead, -back}) {
                const QPointF q = pr.vertex(x, y, z).p;
                area |= QRectF(q, QSizeF(0, 0)).adjusted(-0.5, -0.5, 0.5, 0.5);
            }
    for (const Vertex &v : corners)
        area |= QRectF(v.p, QSizeF(0, 0)).adjusted(-1, -1, 1, 1);
    const QRectF whole(QPointF(0, 0), canvas);
    const bool finite = std::isfinite(area.width()) && std::isfinite(area.height());
    // Where the faces paint: the box grown by a few points for their antialiased edges.
    const QRectF facesBox =
        finite ? QRectF(area.adjusted(-3, -3, 3, 3).toAlignedRect()).intersected(whole) : whole;
    double margin = 3;
    if (const auto layer = compositionShadow(f))
        margin += 3 * std::max(layer->blur, 0.0) + std::abs(layer->offsetY);
    area = area.adjusted(-margin, -margin, margin, margin);
    area = finite ? QRectF(area.toAlignedRect()).intersected(whole) : whole;
    if (area.isEmpty())
        return true;

    // The full-size composition needs only the faces: the room a wide shadow spreads into is
    // painted by the reduced copy that shadow is built from. The composition keeps the area's
    // top-left corner, so every face goes through the very same transform, and at a whole number
    // of pixels per point each pixel lands where it did in the area-sized composition.
    QRectF composedArea = area;
    if (ppp == std::round(ppp) && compositionShadowScale(f, ppp) < ppp &&
        facesBox.intersects(area))
        composedArea = QRectF(area.topLeft(), facesBox.bottomRight()).intersected(area);
    const auto paint = [&](QPainter &q) { DeviceFaces::paintFaces(q, faces); };
    auto composed = OffscreenImage::render(composedArea.size(), composedArea.topLeft(), ppp, paint);
    double composedScale = ppp;
    if (!composed) {
        composedArea = area;
        composed = OffscreenImage::render(area.size(), area.topLeft(), 1, paint);
        composedScale = 1;
    }
    if (!composed) {
        DeviceFaces::paintFaces(p, faces);
        return true;
    }
    drawComposition(
        p, *composed, f, composedArea, composedScale,
        [&](double reducedScale) {
            return OffscreenImage::render(area.size(), area.topLeft(), reducedScale, paint);
        },
        area);
    return true;
}

} // namespace pictavo::TiltedCard
