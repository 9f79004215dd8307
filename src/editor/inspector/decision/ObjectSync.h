#pragma once

#include "editor/inspector/decision/ControlPlan.h"
#include "editor/inspector/decision/InspectorFacts.h"

#include <optional>

namespace pictavo {

// The value pass of the object inspector: every control loaded from the annotation shown (the
// selection's, or the next annotation's style), and the slider maxima that follow the canvas
// size. The plan only shows values: nothing in it writes the document, so the corner sliders
// take their maximum without reporting a change.
namespace ObjectSync {

// The slider maxima alone (they are set even when nothing is shown).
ControlPlan sliderMaxima(QSizeF canvasSize, double contentScale);

// The annotation the controls show: the selected one, else the text open for typing, else the
// current tool's next style (none for select, crop and object with nothing selected).
std::optional<Annotation> shownAnnotation(const InspectorFacts &facts);
// The tool whose next style stands in when nothing is selected (pen as polygon).
std::optional<Tool> fallbackTool(Tool currentTool);

// The whole pass: maxima, then every value; only the maxima when nothing is shown.
ControlPlan decide(const InspectorFacts &facts);

// The weight pill's title for a font weight: the first table entry within 0.05, else "太".
QString weightTitle(double fontWeight);
// The pivot pill's title: the first of the nine positions within 0.01 on both axes, else "中央".
QString pivotTitle(double x, double y);
// The largest corner radius the annotation's shape can take.
double cornerMax(const Annotation &a);

} // namespace ObjectSync

} // namespace pictavo
