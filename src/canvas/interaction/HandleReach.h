#pragma once

#include <QPointF>

namespace pictavo {

class CanvasDocument;

// Whether a press at a canvas point would take hold of a handle of the current selection: the
// card's rotate knob (13 screen points), resize corners and corner-radius knobs (9), a single
// annotation's rotation knob (11), handles (8) and corner-radius knobs (9), or a group's corners
// (8) and rotation knob (11). The canvas host asks this for presses outside the canvas widget,
// where a handle may stick out over the mat. Reaches are screen points divided by the
// magnification (floored at 0.05) and, for annotations, the layout's content scale; a distance
// equal to the reach is a hit. A locked annotation shows no handles and so has none to take.
namespace HandleReach {

bool handleAt(const CanvasDocument &doc, QPointF canvasPoint, double magnification);

} // namespace HandleReach
} // namespace pictavo
