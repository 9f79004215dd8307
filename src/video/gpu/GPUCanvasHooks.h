#pragma once

#include "video/gpu/GPUClipPlayback.h"

namespace pictavo {

class CanvasView;

// GPU clip playback's hooks on a real canvas: its annotations, where each movie object shows,
// the hand-over of the clips and the overlays' slices drawn by the canvas's segment pass. Held
// weakly: once the canvas is gone they find nothing and draw nothing.
struct GPUCanvasHooks {
    static GPUClipPlayback::Canvas of(CanvasView &canvas);
};

} // namespace pictavo
