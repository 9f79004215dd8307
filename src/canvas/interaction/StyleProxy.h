#pragma once

#include "document/Annotation.h"
#include "document/presets/NextAnnotationStyle.h"

#include <QPointF>
#include <optional>
#include <string_view>

namespace pictavo {

// The annotation a tool would draw next, built from the canvas's colour, stroke width and style
// defaults. The inspector shows it while nothing is selected and the canvas starts every new
// annotation from it. Each style default goes only to the tools it means something for; every
// other field keeps the annotation's own default.
namespace StyleProxy {

// Which tools take a style default.
enum class Takers {
    every,              // every tool
    lineShapeText,      // line tools, shapes, text and callout
    halftoneAndBlur,    // the tools with the halftone effect, and blur
    halftone,           // the tools with the halftone effect
    blur,               // blur
    firstOutline,       // line tools, shapes, text, callout and magnifier
    lineShape,          // line tools and shapes
    shape,              // shapes
    line,               // line tools
    shapeText,          // shapes, text and callout
    cornerRadius,       // shapes, text, callout, spotlight and magnifier
    ellipse,            // ellipse
    textCallout,        // text and callout
    text,               // text
    callout,            // callout
    magnifier,          // magnifier
    spotlightMagnifier, // spotlight and magnifier
    special,            // set by a rule of its own (filled, dashed, the text box)
    none,               // no tool: the proxy never reads it
};

// The takers of a style default by its name ("styleDashGap"); none for an unknown name.
std::optional<Takers> takersOf(std::string_view styleField);
bool takes(Takers takers, Tool tool);

// The tools whose stroke is one line from start to end: arrow, line, leader and curve.
bool isLineTool(Tool tool);

// The proxy of `tool` at `point`: start and end at the point, a fresh identity (uid 0).
Annotation build(Tool tool, QPointF point, const Color &color, double strokeWidth,
                 const NextAnnotationStyle &style);

// The counter a press places and the pencil stroke a press starts: each takes its own set of
// style defaults (the counter its look and group, the pencil its dash, stroke paint and
// outlines), not the proxy's.
Annotation newCounter(QPointF point, const Color &color, double strokeWidth,
                      const NextAnnotationStyle &style);
Annotation newPencil(QPointF point, const Color &color, double strokeWidth,
                     const NextAnnotationStyle &style);

} // namespace StyleProxy
} // namespace pictavo
