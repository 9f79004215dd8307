#pragma once

#include "document/Annotation.h"

#include <optional>

namespace pictavo {

class CanvasDocument;
class PointerController;
struct LineStyle;
struct ShapeStyle;

// Shape styles, line styles and annotation presets put onto the canvas: onto the selected
// annotations of the matching kind, or, with nothing selected, into the style defaults of the
// next annotation. The canvas colour and stroke width always take the style's. A change of the
// selection records one undo step; a change of the defaults records none.
namespace StylePresetApply {

// The annotation preset the canvas gives for `tool`: the inspector's annotation when it is of
// that tool (whole, geometry and text included), else a new one built from the defaults.
Annotation currentAnnoStyle(const PointerController &pointer,
                            const std::optional<Annotation> &selectedAnnotation, Tool tool);

// The style onto the selected shapes (lines), or into the defaults when nothing is selected.
// With a selection one undo step is recorded even when no selected annotation is of the kind.
void applyShapeStyle(CanvasDocument &doc, PointerController &pointer, const ShapeStyle &style);
void applyLineStyle(CanvasDocument &doc, PointerController &pointer, const LineStyle &style);

// The preset's style onto the selected annotations of `tool`, or into the defaults when nothing
// is selected (its `filled` is the text box default there). Counters then give each touched
// group the look of its lowest updated member. One undo step when an annotation changes.
void applyAnnoPreset(CanvasDocument &doc, PointerController &pointer, const Annotation &preset,
                     Tool tool);

} // namespace StylePresetApply
} // namespace pictavo
