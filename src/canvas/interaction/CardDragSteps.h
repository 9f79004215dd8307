#pragma once

#include "canvas/interaction/DragMode.h"

#include <QPointF>
#include <functional>

namespace pictavo {

class CanvasDocument;
class PointerController;

// The card's resize and rotation drags and the crop mode's handles, as the steps the pointer
// controller hands over (`cardDragStep`), and the crop mode's press and exit.
namespace CardDragSteps {

// Scales the card from the dragged corner: the opposite corner stays (a tilted or device card
// scales about the line from its anchor), the scale stays within 0.1 and the scale at which the
// card fills the canvas. With nothing selected the annotations keep their place on the canvas.
void resize(CanvasDocument &doc, const drag::CardResize &m, QPointF view);
// Turns the card by the pointer's turn about its centre since the press; `shift` rounds to
// 15 degrees. Annotations keep their place on the canvas.
void rotate(CanvasDocument &doc, const drag::CardRotate &m, QPointF view, bool shift);
// Runs `change`, a change of the card's placement, with the annotations kept on their spots of
// the canvas (see keepingAnnotationsAnchored).
void anchored(CanvasDocument &doc, const std::function<void()> &change);
// The card's roll in radians, stored as given (not wrapped), with the annotations anchored to
// the canvas. A non-finite angle changes nothing.
void setBgRotation(CanvasDocument &doc, double angle);

// Installs cardDragStep, startCropDrag and exitCropMode on `pointer`. `onContentResized` runs
// when leaving the card's crop mode may resize the canvas.
void install(PointerController &pointer, CanvasDocument &doc,
             std::function<void()> onContentResized = {});

} // namespace CardDragSteps
} // namespace pictavo
