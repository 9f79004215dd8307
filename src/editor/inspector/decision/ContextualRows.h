#pragma once

#include "editor/inspector/decision/ControlPlan.h"
#include "editor/inspector/decision/InspectorFacts.h"

#include <optional>

namespace pictavo {

// The contextual pass for one tool: which rows show, which controls are enabled, where the mode
// segments stand and how dividers and colour wells are titled. Values of the other controls are
// the value pass's (ObjectSync).
struct RowPlan {
    Tool effectiveTool = Tool::select; // K: select stands for the selection's tool
    Tool layoutTool = Tool::select;    // L: K with the pen laid out as a polygon
    ControlPlan controls;
    // The annotation-preset grid is rebuilt for this tool.
    std::optional<Tool> rebuildPresetsFor;
    bool resetTabToBasic = false;
};

namespace ContextualRows {

// Shape kinds in segment order, pen last; line kinds in segment order.
inline constexpr Tool shapeTools[] = {Tool::rect,    Tool::ellipse, Tool::triangle, Tool::star,
                                      Tool::polygon, Tool::heart,   Tool::pen};
inline constexpr Tool lineTools[] = {Tool::line, Tool::curve, Tool::leader};

bool isShapeKind(Tool layoutTool);
// arrow, line, curve, leader.
bool isLineKind(Tool layoutTool);

// `presetTool` is the tool the annotation-preset grid shows now, `presetGridEmpty` whether that
// grid holds no entry.
RowPlan decide(Tool tool, const InspectorFacts &facts, std::optional<Tool> presetTool = {},
               bool presetGridEmpty = false);

// The mosaic strength slider for a pixel scale: logarithmic from 6 to 90; a scale of 0 or less
// shows the strength of the default scale 35.
double mosaicStrength(double pixelScale);

// The counter-shape segments: four shapes for a counter, two for the others, the shape clamped
// in range.
ControlPlan::ShapeSegments counterShapeSegments(Tool tool, std::int64_t shape);

// The line-end chips' codes, a code outside 0...4 showing no head.
std::pair<int, int> endChipCodes(std::int64_t start, std::int64_t finish);

} // namespace ContextualRows

} // namespace pictavo
