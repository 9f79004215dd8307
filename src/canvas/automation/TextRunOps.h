#pragma once

#include "canvas/interaction/TextRunEdits.h"

namespace pictavo {

class CanvasView;

// The text run operations on a canvas, as the control server and the context menu run them:
// the edit (see TextRunEdits), then a redraw and the style observers on success.
namespace TextRunOps {

std::string debugSetTextRuns(CanvasView &view, std::int64_t index,
                             const std::vector<TextStyleRun> &runs);
TextRunEdits::SplitResult splitTextByRuns(CanvasView &view, std::int64_t index);
TextRunEdits::MergeResult mergeTextAnnotations(CanvasView &view,
                                               const std::vector<std::int64_t> &indices);

} // namespace TextRunOps
} // namespace pictavo
