#pragma once

#include "canvas/state/VideoTimelineRowTuple.h"
#include "document/Annotation.h"

#include <QString>
#include <functional>
#include <vector>

namespace pictavo {

class CanvasDocument;

// The canvas's side of the video timeline: what each annotation shows as a timeline row.
namespace CanvasTimelineRows {

// One tuple per annotation in list order; `label` names each row (the editor's row label).
std::vector<VideoTimelineRowTuple>
videoTimelineRows(const CanvasDocument &document,
                  const std::function<QString(const Annotation &)> &label);
// The row kind of an annotation: 0 a video object, 1 line-like, 2 text, 3 anything else.
int videoRowKind(const Annotation &annotation);

} // namespace CanvasTimelineRows

} // namespace pictavo
