#pragma once

#include <QPointF>
#include <functional>

namespace pictavo {

// What the canvas host asks of the document view it holds, installed by the editor when it
// wires a canvas. Unset hooks answer "no".
struct CanvasHostHooks {
    // Whether Space is held for panning: clicks then stay with the scroll view.
    std::function<bool()> spaceHeld;
    // Whether a handle of the canvas's selection lies at a point in window coordinates.
    std::function<bool(QPointF windowPoint)> handleHit;
    // Clears the canvas's selection, the card's included.
    std::function<void()> deselectAll;
    // Draws the canvas at a new magnification and resizes it to match (the host has clamped
    // it to its range already).
    std::function<void(double magnification)> magnify;
};

} // namespace pictavo
