#pragma once

#include "document/Tool.h"

#include <cstdint>

namespace pictavo {

class SelectionStyle;

// Line heads, their sizes, waves, jumps, the end width and the line kind of the line tools
// (arrow, line, leader, curve).
namespace LineSetters {

// The head kinds have no default of their own here: the control that picks one writes the
// default (and remembers it) whether or not anything is selected.
void setHeadStart(SelectionStyle &s, std::int64_t kind);
void setHeadEnd(SelectionStyle &s, std::int64_t kind);
void setHeadStartSize(SelectionStyle &s, double size);
void setHeadEndSize(SelectionStyle &s, double size);
void setWaveAmplitude(SelectionStyle &s, double amplitude);
void setLineJump(SelectionStyle &s, bool jump);
// The width at a line's end; on a magnifier with a monitor, the connector's width there, which
// cannot exceed the monitor's shorter side (at least 2). When a value was capped the inspector
// is asked to show the stored one.
void setWidthEnd(SelectionStyle &s, double width);
// Turns selected lines of another kind into `kind` (a line tool), keeping their ends: a curve
// keeps its control points, a leader its corners; a straight line made a curve bends by 18% of
// its length.
void setSelectedLineKind(SelectionStyle &s, Tool kind);

} // namespace LineSetters
} // namespace pictavo
