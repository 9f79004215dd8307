#pragma once

#include <vector>

namespace pictavo {

class AnnotationInspector;

// What the colour panels' tone curves do beyond the widget: the document curve (the
// screenshot's colour, or the movie's in video mode) and the resets under both curves.
namespace ToneCurveActions {

using Curve = std::vector<std::vector<double>>;

// The straight diagonal, exactly [[0, 0], [1, 1]]: it is stored as no curve, and shown for none.
const Curve &identity();
bool isIdentity(const Curve &points);

// The document curve: on the video track while the editor shows a video (the inspector's
// setVideoCurve hook takes it), else on the screenshot's colour adjustment; the identity is
// stored as no curve. Then the window's edited mark follows. Nothing without a canvas.
void setDocumentCurve(AnnotationInspector &in, const Curve &points);

// The reset under the document curve: one undo step, the curve editor straight, no curve
// applied, the edited mark, the keyboard back to the canvas. Any mode.
void videoCurveResetPressed(AnnotationInspector &in);

// The reset under the clip curve: the curve editor straight, one undo step (also with no clip
// selected), no curve on each selected video object, the edited mark, the keyboard back to the
// canvas.
void clipCurveResetPressed(AnnotationInspector &in);

} // namespace ToneCurveActions
} // namespace pictavo
