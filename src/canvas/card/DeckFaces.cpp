/*
 * Turns a folded laptop deck into projected faces with depth keys. faces() walks the deck's
 * outline from the hinge, projects a top and an underside copy of it, and drops what winds away
 * from the viewer. notchImage() paints the lower half of the thumb recess, which is warped onto
 * the front wall to continue the half already painted in the deck picture. The faces come back
 * unsorted, and their draw steps capture by value, so the list does not depend on the references
 * held in Input.
 */
#include "canvas/card/DeckFaces.h"

#include "canvas/card/DeckImage.h"
#include "canvas/layout/FrameHelpers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo::DeckFaces {

using DeviceFaces::Face;
using DeviceFaces::FaceList;
using DeviceFaces::Vertex;

QImage notchImage(double K, double J, double L, const Color &base, double ppp) {
    const double w = std::max(1.0, K + 2 * L), h = std::max(1.0, J / 2 + L);
    // The negated test also turns away a NaN ppp, and the pixel limit is applied before the casts
    // to int.
    if (!std::isfinite(w) || !std::isfinite(h) || !(ppp > 0) || w * h * ppp * ppp > 4'000'000)
        return {};
    QImage image(int(std::ceil(w * ppp)), int(std::ceil(h * ppp)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ppp);
    const DeckImage::Palette c = DeckImage::palette(base);
    // The recess is centred on y = 0, so only its lower half falls inside the image. With K = 60,
    // J = 11 and L = 1 the image is 62 x 6.5 points and the recess spans y from -5.5 to 5.5.
    const QRectF R(L, -J / 2, K, J);
    const double radius = std::min(std::min(J, K) / 2, 0.6 * J);
    QPainterPath path;
    path.addRoundedRect(R, radius, radius);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    p.setClipPath(path);
    QLinearGradient gradient(R.center().x(), R.top(), R.center().x(), R.bottom());
    gradient.setColorAt(0, DeviceFaces::qColor(c.notchDark));
    gradient.setColorAt(0.5, DeviceFaces::qColor(c.notchLight));
    gradient.setColorAt(1, DeviceFaces::qColor(c.notchDark));
    p.fillRect(R, gradient);
    // The clip is lifted before the rim is stroked, since half of the stroke lies outside the
    // path.
    p.restore();
    p.strokePath(path, QPen(DeviceFaces::qColor(c.notchRim), L));
    return image;
}

FaceList faces(const Input &in) {
    const DeviceNumbers::Deck &deck = in.deck;
    const DeviceFaces::Projection &pr = in.projection;
    if (in.picture.isNull())
        return {};
    const double Wd = deck.width, D = deck.depth, h = deck.hingeYDown, T = deck.thickness;
    const double H = pr.height;
    const double s = std::sin(deck.fold), c = std::cos(deck.fold);
    const QPointF cc = pr.centre;

    std::vector<QPointF> outline = FrameHelpers::roundedRectOutline(Wd, D, deck.corner);
    // The square outline runs the other way round from the rounded one; turned to match, a
    // square deck shows the same faces as a rounded one instead of its hidden ones.
    if (outline.size() == 4)
        std::reverse(outline.begin(), outline.end());
    std::vector<Vertex> top, bottom;
    for (const QPointF &o : outline) {
        // o.y() is the distance from the hinge, and the fold turns it from straight down (fold 0)
        // to straight at the viewer (a quarter turn). With H = 200, h = 190 and a quarter turn, a
        // point 100 along the deck lands at y = -90, z = 100.
        const double x = o.x() - Wd / 2, y = H / 2 - (h + c * o.y()), z = s * o.y();
        top.push_back(pr.vertex(x, y, z));
        bottom.push_back(pr.vertex(x, y - T, z));
    }

    // The keyboard shows only while the top face is wide and deep enough on screen.
    const Vertex A = pr.vertex(-Wd / 2, H / 2 - h, 0), B = pr.vertex(Wd / 2, H / 2 - h, 0);
    const Vertex C = pr.vertex(Wd / 2, H / 2 - (h + c * D), s * D);
    const Vertex E = pr.vertex(-Wd / 2, H / 2 - (h + c * D), s * D);
    const auto dist = [](const Vertex &a, const Vertex &b) {
        return std::hypot(a.p.x() - b.p.x(), a.p.y() - b.p.y());
    };
    const bool keyboard =
        (dist(A, B) + dist(E, C)) / 2 > 0.06 * Wd && (dist(A, E) + dist(B, C)) / 2 > 0.04 * D;

    FaceList faces;
    const Color wall = DeviceFaces::shade(in.side, 0.85);
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        std::vector<Vertex> quad{top[i], bottom[i], bottom[j], top[j]};
        if (DeviceFaces::signedArea(quad) < -0.5) {
            const double key = DeviceFaces::meanDepth(quad);
            faces.push_back(DeviceFaces::fillFace(key, std::move(quad), wall));
        }
    }

    // The thumb recess, on the front wall just below the deck's front edge.
    const double front = pr.facing(0, -c, s);
    if (in.notch && front > 0.25) {
        const double u = DeviceNumbers::keyUnit(Wd).unit;
        // These proportions must match the notch in DeckImage::paint (0.2 of the width, 0.055 of
        // the depth, a rim of 0.045 key units), or the two halves no longer meet at the front
        // edge.
        const double L = std::max(1.0, 0.045 * u), K = 0.2 * Wd, J = 0.055 * D;
        const double xL = -K / 2 - L, xR = K / 2 + L;
        const double lowY = H / 2 - (h + c * D + J / 2 + L), lowZ = s * D;
        // The picture starts a little behind the front edge, at 198.8 for a depth of 200, so it
        // overlaps the half on the top face.
        const double upY = H / 2 - (h + c * 0.994 * D), upZ = s * 0.994 * D;
        const Vertex P1 = pr.vertex(xL, lowY, lowZ), P2 = pr.vertex(xR, lowY, lowZ);
        const Vertex P3 = pr.vertex(xL, upY, upZ), P4 = pr.vertex(xR, upY, upZ);
        const double last = std::numeric_limits<double>::max();
        const double ppp = in.picture.devicePixelRatio();
        const QImage notch = notchImage(K, J, L, in.base, ppp);
        if (!notch.isNull()) {
            const QSizeF source(K + 2 * L, notch.height() / ppp);
            if (const auto placed = DeviceFaces::warpOnto(notch, source, pr, {P3, P4, P2, P1}))
                faces.push_back({last, [placed = *placed, cc](QPainter &p) {
                                     DeviceFaces::drawPlaced(p, placed, cc);
                                 }});
            else
                faces.push_back(DeviceFaces::fillFace(
                    last, {P3, P1, P2, P4},
                    FrameHelpers::frameShade(DeckImage::palette(in.base).deck, 0.935)));
        }
    }

    // Reversed because the underside is seen from the other side: in the top's order it would pass
    // the winding test when it is hidden.
    std::vector<Vertex> under(bottom.rbegin(), bottom.rend());
    if (DeviceFaces::signedArea(under) < -0.5) {
        const double key = DeviceFaces::meanDepth(under);
        faces.push_back(
            DeviceFaces::fillFace(key, std::move(under), DeviceFaces::shade(in.side, 0.8)));
    }

    if (DeviceFaces::signedArea(top) < -0.5) {
        // The keyboard is warped once, here, and drawn within the top's own face, so sorting
        // cannot part it from the surface. Without a warp the top keeps its plain colour.
        std::optional<Perspective3D::Warped> keys;
        if (keyboard)
            keys = DeviceFaces::warpOnto(in.picture, QSizeF(Wd, D), pr, {A, B, C, E});
        const double key = DeviceFaces::meanDepth(top);
        faces.push_back({key, [top, colour = deck.topColor, keys, cc](QPainter &p) {
                             DeviceFaces::fill(p, top, colour);
                             if (keys)
                                 DeviceFaces::drawPlaced(p, *keys, cc);
                         }});
    }
    return faces;
}

} // namespace pictavo::DeckFaces
