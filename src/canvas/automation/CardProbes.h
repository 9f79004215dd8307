#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

namespace pictavo {

class CanvasView;

// What a click at a point of the framed canvas would hit, as the control server's geometry
// commands report it: the view's size and magnification, the card's rotation knob, its resize
// corners and the kind of gesture a mouse-down would start. Points are canvas points; reaches
// are screen distances divided by the magnification m (never below 0.05). Nothing changes.
namespace CardProbes {

// {"frameW", "frameH" (the widget, pixels), "boundsX", "boundsY", "boundsW", "boundsH" (what it
// shows, canvas points), "cardMinY", "cardMidX", "rhX", "rhY" (the card's rotation knob; 0 and 0
// when it is not shown), "mag", "canvasW", "canvasH"}.
nlohmann::json debugViewportInfo(CanvasView &view);
// {"hit": false, "reason": "nil"} without a rotation knob; else {"hit" (within 13/m), "dist",
// "tol", "rhX", "rhY", "cardSelected"}.
nlohmann::json debugRotateHitTest(CanvasView &view, double x, double y);
// {"kind", "cardSelected"}: "grabExisting" (a handle of the selection or an annotation is under
// the point), else with the card selected "rotate", "cardCorner", "resize", "device?" or "move",
// else "none".
nlohmann::json debugClickKind(CanvasView &view, double x, double y);
// {"cardSelected", "tilted3D", "tol": 11/m, "corners": [{"x", "y", "hit"}]}: the projected
// corners of a tilted or device card, else the card rectangle's (top-left, top-right,
// bottom-left, bottom-right); "hit" when a resize handle is found there.
nlohmann::json debugCardCorners(CanvasView &view);

} // namespace CardProbes
} // namespace pictavo
