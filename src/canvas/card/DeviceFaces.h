#pragma once

#include "document/Color.h"
#include "document/transform/Perspective3D.h"

#include <QColor>
#include <QPointF>
#include <QTransform>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace pictavo {

// The shared conventions of the projected device faces. A device is modelled in points around
// the card's centre, x to the right, y upwards and z towards the viewer when the card is not
// tilted; the screen plane is z = 0 and the body lies behind it. Every face is a depth key (larger
// is nearer the viewer) and a draw step; the faces of all builders are sorted by key, equal keys
// keeping their order, and painted back to front.
namespace DeviceFaces {

struct Face {
    double z = 0;
    std::function<void(QPainter &)> draw;
};
using FaceList = std::vector<Face>;

// A projected point on the canvas and its view depth.
struct Vertex {
    QPointF p;
    double z = 0;
};

// The card's projector placed on the canvas: the same arithmetic as the card face, so faces
// meet it without seams.
struct Projection {
    Perspective3D::Projector proj;
    QPointF centre; // the card's centre in canvas points (y downwards)
    double width = 0;
    double height = 0;

    // The model point (x, y, z), y upwards.
    Vertex vertex(double x, double y, double z) const;
    // A card-local point (measured from the card's top-left, y downwards) at depth z.
    Vertex local(double lx, double ly, double z) const;
    // The view depth of a direction: above a threshold, a face with this outward normal is
    // turned towards the viewer.
    double facing(double nx, double ny, double nz) const;
};

// The projection of a card of `width` x `height` centred on `centre` under the tilt.
Projection projection(double width, double height, QPointF centre, double yaw, double pitch,
                      double roll);

double meanDepth(const std::vector<Vertex> &vertices);
// Twice the signed area of the canvas outline (not halved); below -0.5 the outline winds the
// visible way on the y-down canvas.
double signedArea(const std::vector<Vertex> &vertices);
// Each of red, green and blue multiplied by `factor` (uncapped), alpha 1.
Color shade(const Color &c, double factor);

// The colour with each component clamped to 0...1.
QColor qColor(const Color &c);

// Fills the closed outline and, when `stroke` is set, strokes it with the same colour at width 1
// to hide hairline gaps between neighbouring faces. An empty list paints nothing.
void fill(QPainter &p, const std::vector<Vertex> &vertices, const Color &c, bool stroke = true);
// A face that fills `vertices` with `c` when drawn.
Face fillFace(double z, std::vector<Vertex> vertices, Color c, bool stroke = true);

// A warped image placed on the canvas: its rectangle is relative to the card centre `cc`.
void drawPlaced(QPainter &p, const Perspective3D::Warped &placed, QPointF cc);
// The image warped so that its top-left, top-right, bottom-right and bottom-left corners land on
// the four vertices; nothing when the warp fails.
std::optional<Perspective3D::Warped> warpOnto(const QImage &image, QSizeF sourcePointSize,
                                              const Projection &pr,
                                              const std::array<Vertex, 4> &corners);

// The projective map of a `source` rectangle (origin top-left) onto the canvas quad given as its
// top-left, top-right, bottom-right and bottom-left corners; nothing when the quad is degenerate
// or any corner lies on or behind the horizon, where a painter transform cannot stand in for
// the warp.
std::optional<QTransform> quadTransform(QSizeF source, const std::array<QPointF, 4> &quad);
// The image, which represents `source` points, drawn through the map with smooth sampling.
// `from`, when valid, is the part of `image` (in its pixels) that fills the face, so a part of
// a larger picture is drawn without copying it out first. Into an unclipped, opaque painter on
// a premultiplied image it is resampled straight into that image (bilinear, source-over);
// otherwise Qt's transformed image drawing does it.
void drawMapped(QPainter &p, const QImage &image, QSizeF source, const QTransform &map,
                const QRect &from = {});

// The list sorted by ascending key; equal keys keep their order.
void sortFaces(FaceList &faces);
void paintFaces(QPainter &p, const FaceList &faces);

} // namespace DeviceFaces
} // namespace pictavo
