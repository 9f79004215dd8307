#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace pictavo {

struct CanvasFraming;
class CanvasDocument;

// The hit areas of the screenshot card, in canvas points: inside, the rotate knob, the resize
// corners and the corner-radius knobs. Screen reaches are divided by the magnification
// (floored at 0.05). A device frame or a tilt makes the card a 3D card, tested on its projected
// quad; a flat card is its rectangle turned by the card rotation about its centre.
namespace CardHits {

bool is3D(const CanvasFraming &f);
// `p` turned about `c` by `angle` radians (clockwise on the y-down canvas).
QPointF turned(QPointF p, QPointF c, double angle);
// A device card whose last model render measured its display tests that quad.
bool cardContains(const CanvasFraming &f, QPointF p, const QRectF &card,
                  const std::vector<QPointF> &measuredScreenQuad = {});
// A device card is also pressed inside the outline hull of its last model render (three points
// or more).
bool deviceHullContains(const CanvasDocument &doc, QPointF p);
// The rotate knob and the resize corners of a device card follow the display quad its last
// model render measured, like the press inside, so the handles sit on the drawn device.
QPointF cardRotateHandle(const CanvasFraming &f, const QRectF &card, double magnification,
                         const std::vector<QPointF> &measuredScreenQuad = {});

struct ResizeHit {
    int corner = 0; // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    QPointF anchor; // the opposite corner of the card rectangle
};
std::optional<ResizeHit> cardResizeHit(const CanvasFraming &f, QPointF p, const QRectF &card,
                                       double magnification,
                                       const std::vector<QPointF> &measuredScreenQuad = {});

// Whether the card's own corner-radius knobs are shown and tested.
bool cardLiveCornersActive(const CanvasDocument &doc);

struct CornerKnob {
    int corner = 0; // clockwise from the top-left
    QPointF knob;
};
std::vector<CornerKnob> cardLiveCornerHandleList(const CanvasFraming &f, const QRectF &card,
                                                 double magnification);

} // namespace CardHits
} // namespace pictavo
