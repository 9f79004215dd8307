#pragma once

#include <QPointF>
#include <cstdint>

namespace pictavo {

class CanvasDocument;
class PointerController;

// Changing what is selected without the mouse: select all (which takes the card too when it
// stands free on its canvas), select the card, and the step of a simulated arrow key (the move
// itself is the canvas's own, CanvasView::moveSelection and nudgeCard).
namespace SelectionShortcuts {

// The card can be selected when the document is framed (a background, or framing of its own)
// and the card falls short of the canvas by more than a point in width or height.
bool cardSelectable(const CanvasDocument &doc);

// Commits typed text, then (unless a drawing tool has nothing to select) switches to the select
// tool, reports it through onToolShortcut, selects every annotation and the card when it is
// selectable, redraws and reports the selection (a real change is reported by the selection's
// own observer as well).
void selectAll(CanvasDocument &doc, PointerController &pointer);
// Selects the card alone (a blank canvas's card refuses it, leaving nothing selected).
void selectCard(CanvasDocument &doc, PointerController &pointer);

// The step of an arrow key code: 123 left, 124 right, 125 down, 126 up, 10 points with shift,
// else 1; any other code (0, 0).
QPointF arrowStep(std::int64_t code, bool shift);

} // namespace SelectionShortcuts
} // namespace pictavo
