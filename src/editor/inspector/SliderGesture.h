#pragma once

#include <functional>

namespace pictavo {

class CanvasView;
class SliderCore;

// One drag of an inspector slider as an edit of its canvas's document: the press records one
// undo step and holds the document's further steps back (its `coalescingEdit`) until the
// release, so one drag is one step. The release lets go of the document the press held, also
// when the owner's canvas was replaced meanwhile; other canvases are never held.
namespace SliderGesture {

enum class Step {
    withSelection, // the press records a step only when something is selected
    always,        // the press always records one (a change of the whole document)
};

// Installs the press and the release of `core` on whatever canvas `canvas` answers at the press
// (none: the drag holds nothing).
void install(SliderCore &core, std::function<CanvasView *()> canvas, Step step);

} // namespace SliderGesture

} // namespace pictavo
