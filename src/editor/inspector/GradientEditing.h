#pragma once

#include "document/GradientStop.h"

#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;

// One gradient editor session on the selection (or the next annotation's style): which stops it
// starts from, and how its changes reach the canvas. Opening changes nothing; the first change
// records one undo step (with a selection) and every later change of the same session joins it,
// so closing without a change leaves the gradient as it was and one undo takes a whole session
// back.
class GradientEditing {
public:
    enum class Paint { fill, stroke, outline, outline2 };

    // The stops the editor starts from: a library gradient being edited, else the paint's own
    // (custom stops of the representative annotation, its library gradient, the defaults, the
    // first library gradient).
    static std::vector<GradientStop> startingStops(const CanvasView &canvas, Paint paint,
                                                   std::optional<long long> editingIndex);

    GradientEditing(Paint paint, std::optional<long long> editingIndex)
        : paint_(paint), editingIndex_(editingIndex) {}

    Paint paint() const { return paint_; }
    std::optional<long long> editingIndex() const { return editingIndex_; }
    bool changed() const { return changed_; }

    // The editor's change: the paint becomes a custom gradient of these stops.
    void change(CanvasView &canvas, const std::vector<GradientStop> &stops);
    // The editor's save: appends the stops to the gradient library (a new gradient) or replaces
    // the edited entry.
    void save(const std::vector<GradientStop> &stops) const;

private:
    Paint paint_;
    std::optional<long long> editingIndex_;
    bool changed_ = false;
};

} // namespace pictavo
