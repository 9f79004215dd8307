#pragma once

#include "canvas/interaction/DragMode.h"

namespace pictavo {

class PointerController;
struct PointerEvent;

// The screenshot card under the select tool: a press on the selected card's rotation knob,
// corner-radius knobs or resize corners, or anywhere on the card to move it. The move snaps to
// the canvas's centre lines; the radius drag shapes the selected corners; resize and rotation
// are stepped by the card side (`cardDragStep`).
class CardGesture {
public:
    explicit CardGesture(PointerController &pointer) : p_(pointer) {}

    // The whole press of the select tool after nothing was grabbed; false when the press is off
    // the card (the rubber band's then).
    bool press(const PointerEvent &e);

    void step(const drag::CardMove &m, const PointerEvent &e);
    void step(const drag::CardCornerRadius &m, const PointerEvent &e);
    // Resize, rotation and crop: handed to the card side.
    void stepByCardSide(const PointerEvent &e);
    void releaseMove();

private:
    // The knobs of the selected card; false when none was pressed.
    bool pressKnobs(const PointerEvent &e);

    PointerController &p_;
};

} // namespace pictavo
