/*
 * Answers where a press lands on the screenshot card. Each test takes the card rectangle and the
 * framing and picks one of two paths through is3D: a 3D card is tested on the quad from
 * CardPlacement::cardQuadCanvas, a flat one on its plain rectangle after the press point has been
 * turned back by the card rotation. Reaches are screen lengths divided by the floored
 * magnification, so a knob is equally easy to press at every zoom above the floor. Nothing is
 * stored between calls, and the drawing of the handles has to use the same functions to match the
 * hits.
 */
#include "canvas/interaction/CardHits.h"

#include "canvas/interaction/LiveCorners.h"
#include "canvas/layout/CardOutline.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/layout/FrameMetrics.h"
#include "canvas/state/CanvasDocument.h"
#include "document/geometry/LineCentre.h"
#include "document/transform/DragGeometry.h"
#include "document/transform/HandleGeometry.h"

#include <cmath>

namespace pictavo::CardHits {

namespace {

// The floor keeps the divisions finite: at magnification 0 the rotate knob's offset is 26 / 0.05 =
// 520 points instead of infinite.
double floored(double magnification) {
    return std::max(magnification, 0.05);
}

} // namespace

// With y pointing down the usual rotation formula turns clockwise: at a quarter turn the offset
// (1, 0), to the right of the centre, becomes (0, 1), below it.
QPointF turned(QPointF p, QPointF c, double angle) {
    const QPointF d = p - c;
    const double cs = std::cos(angle), sn = std::sin(angle);
    return c + QPointF(d.x() * cs - d.y() * sn, d.x() * sn + d.y() * cs);
}

bool is3D(const CanvasFraming &f) {
    const int frame = int(f.bgFrame);
    return (frame >= 3 && frame <= 7) || std::abs(f.bgYaw) > 0.0001 || std::abs(f.bgPitch) > 0.0001;
}

bool cardContains(const CanvasFraming &f, QPointF p, const QRectF &card,
                  const std::vector<QPointF> &measuredScreenQuad) {
    if (is3D(f)) {
        const auto q = CardPlacement::cardQuadCanvas(f, card, measuredScreenQuad);
        return DragGeometry::pointInPolygon(p, {q.begin(), q.end()});
    }
    // Turning the point by the negative angle leaves the rectangle axis-aligned, so a plain
    // contains test is enough.
    return card.contains(turned(p, card.center(), -f.bgRotation));
}

bool deviceHullContains(const CanvasDocument &doc, QPointF p) {
    const auto &hull = doc.sceneKitDeviceHull;
    return isDeviceFrame(doc.framing.bgFrame) && hull && hull->size() >= 3 &&
           DragGeometry::pointInPolygon(p, *hull);
}

QPointF cardRotateHandle(const CanvasFraming &f, const QRectF &card, double magnification,
                         const std::vector<QPointF> &measuredScreenQuad) {
    const double off = 26 / floored(magnification);
    if (is3D(f)) {
        const auto q = CardPlacement::cardQuadCanvas(f, card, measuredScreenQuad);
        std::array<Vec2, 4> v;
        for (std::size_t i = 0; i < 4; ++i)
            v[i] = {q[i].x(), q[i].y()};
        const Vec2 k = LineCentre::quadRotateHandle(v, off);
        return {k.x, k.y};
    }
    // The knob is placed above the middle of the unturned top edge and then turned with the card,
    // so it stays on the card's own top side.
    return turned({card.center().x(), card.top() - off}, card.center(), f.bgRotation);
}

std::optional<ResizeHit> cardResizeHit(const CanvasFraming &f, QPointF p, const QRectF &card,
                                       double magnification,
                                       const std::vector<QPointF> &measuredScreenQuad) {
    const auto corners = HandleGeometry::rectCornerHandles(card);
    const double m = floored(magnification);
    if (is3D(f)) {
        const auto q = CardPlacement::cardQuadCanvas(f, card, measuredScreenQuad);
        // Quad vertices run bottom-left, bottom-right, top-right, top-left, while ResizeHit
        // numbers corners by rows; this table translates between the two orders.
        constexpr int cornerOfVertex[4] = {2, 3, 1, 0};
        std::optional<int> best;
        double bestDistance = 11 / m;
        for (int i = 0; i < 4; ++i) {
            const double d =
                std::hypot(q[std::size_t(i)].x() - p.x(), q[std::size_t(i)].y() - p.y());
            if (d <= bestDistance) { // on equal distance the later vertex wins
                best = i;
                bestDistance = d;
            }
        }
        if (!best)
            return std::nullopt;
        const int corner = cornerOfVertex[*best];
        // In the row order the opposite corner is 3 minus the corner: 0 pairs with 3, 1 with 2.
        // The anchor comes from the flat rectangle even when the hit was made on the projected
        // quad.
        return ResizeHit{corner, corners[std::size_t(3 - corner)]};
    }
    const QPointF back = turned(p, card.center(), -f.bgRotation);
    if (!CardOutline::cardHandleHit(back, card, magnification))
        return std::nullopt;
    int corner = 0;
    double nearest = INFINITY;
    for (int k = 0; k < 4; ++k) {
        const QPointF c = corners[std::size_t(k)];
        const double d = std::hypot(c.x() - back.x(), c.y() - back.y());
        if (d < nearest) {
            nearest = d;
            corner = k;
        }
    }
    return ResizeHit{corner, corners[std::size_t(3 - corner)]};
}

bool cardLiveCornersActive(const CanvasDocument &doc) {
    const CanvasFraming &f = doc.framing;
    return doc.cardSelected() && f.bgFrame == FrameStyle::none && std::abs(f.bgYaw) <= 0.0001 &&
           std::abs(f.bgPitch) <= 0.0001 && !doc.image().isBlankCanvas;
}

std::vector<CornerKnob> cardLiveCornerHandleList(const CanvasFraming &f, const QRectF &card,
                                                 double magnification) {
    std::vector<CornerKnob> out;
    if (card.width() <= 2 || card.height() <= 2)
        return out;
    const double h = std::min(card.width(), card.height()) / 2;
    const double m = 16 / floored(magnification);
    const QPointF corners[4] = {card.topLeft(), card.topRight(), card.bottomRight(),
                                card.bottomLeft()};
    for (int c = 0; c < 4; ++c) {
        // Separate radii count only as a full set of four; otherwise each corner uses the common
        // radius.
        const double radius = f.bgCornerRadii && f.bgCornerRadii->size() == 4
                                  ? (*f.bgCornerRadii)[std::size_t(c)]
                                  : f.bgCorner;
        // The distance stays between the smallest reach and half the short side. A 100 by 60 card
        // at magnification 1 has h = 30 and m = 16: radius 5 gives 16, radius 50 gives 30.
        const double r = h < m ? h : std::min(h, std::max(m, radius));
        out.push_back({c, corners[c] + LiveCorners::inwardDiagonal(c) * r});
    }
    return out;
}

} // namespace pictavo::CardHits
