#pragma once

#include <functional>

namespace pictavo {

// What the canvas host asks of the document view it holds, installed by the editor when it
// wires a canvas. Unset hooks answer "no".
struct CanvasHostHooks {
    // Whether Space is held for panning: clicks then stay with the scroll view.
    std::function<bool()> spaceHeld;
};

} // namespace pictavo
