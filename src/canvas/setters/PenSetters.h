#pragma once

#include "document/Annotation.h"

#include <optional>

namespace pictavo {

class SelectionStyle;

// The three settings of the drawing pen that outlive a selection: the stroke width, the text
// size and the colour are written whether or not anything is selected, and then reach the
// selection through their own loops. Also the counters' numbering and the anchor count of a line.
namespace PenSetters {

// Where the canvas keeps the pen's own settings (the pointer's colour and width, the text
// entry's size).
struct Pen {
    Color &color;
    double &strokeWidth;
    double &textSize;
};

// Every selected annotation but a text takes `width` as its line width; a magnifier with its own
// monitor stops at the short side of its lens and monitor (the lens alone when tapered), never
// below 2. When a width was capped the inspector is asked to show the stored one.
void setStrokeWidth(SelectionStyle &s, Pen pen, double width);
// The size in screen points, at most 1000: the text being typed takes it as is, selected texts
// and callouts in document units (divided by the content scale). Honours a coalescing gesture.
void setTextSize(SelectionStyle &s, Pen pen, double size);
// The pen's colour; selected annotations take it as their colour (a scoped magnifier as its
// fill), stroke-paint tools drop their gradient or mesh for it; counter groups follow.
void applyColor(SelectionStyle &s, Pen pen, const Color &color);

// The first number of the counter group of `representative` (the next counter's group when
// none), never below 0; one undo step recorded before the change, then the counters renumber.
void setCounterStartNumber(SelectionStyle &s, const std::optional<Annotation> &representative,
                           std::int64_t number);
// Counters numbered by position (rows, then x) or by drawing order; one undo step recorded
// before the change, with or without a selection.
void setCounterPositionOrder(SelectionStyle &s, bool byPosition);

// The anchor count of the first selected line: 0 makes it a straight line, n > 0 a leader with
// n bends (a curve keeps its kind and takes n control points). Missing bends are placed
// alternately either side of the chord, each at least 20 points off it. The annotation's tool
// afterwards; none when nothing selected is a line.
std::optional<Tool> setControlPointCount(SelectionStyle &s, std::int64_t count);

} // namespace PenSetters
} // namespace pictavo
