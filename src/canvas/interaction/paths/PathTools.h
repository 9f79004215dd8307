#pragma once

#include "document/Tool.h"

#include <QPointF>
#include <cstddef>
#include <functional>

namespace pictavo {

class CanvasDocument;
class PointerController;
struct CanvasViewState;
struct PointerEvent;

// The two tools that build their annotation click by click. The leader lays a polyline, one
// vertex per click, finished by a double click, Return or a tool change. The pen lays anchor
// points and ends as a filled polygon (a click back on the first point, a double click with
// more than two points) or as an open curve. What is being built lives in the view state
// (buildingLeader, penPoints, penPreview) so that the canvas draws it; it is not an annotation
// until it is finished.
class PathTools {
public:
    PathTools(CanvasDocument &document, CanvasViewState &view, PointerController &pointer);

    // Whether a leader or pen path is being built.
    bool building() const;

    void leaderPress(const PointerEvent &e);
    // Appends a leader of two or more vertices (one undo step); a single vertex is dropped.
    void finishLeader();
    void cancelLeader();

    void penPress(const PointerEvent &e);
    // Fewer than two points create nothing.
    void finishPen(bool close);
    void cancelPen();
    // The control server's pen: without the closing and duplicate rules of a press; finishing
    // makes a path of three or more vertices and drops fewer.
    void debugPenAddPoint(double x, double y, bool finish, bool close);
    std::size_t penPointCount() const;

    // The pointer resting at `p`: the rubber band of the leader or pen follows it. True when one
    // did (the cursor is then a crosshair).
    bool hover(QPointF p);

    // The tool is about to become `next`: a leader is finished, pen points are dropped.
    void toolChanging(Tool next);

private:
    void redraw();

    CanvasDocument &doc_;
    CanvasViewState &view_;
    PointerController &pointer_;
};

} // namespace pictavo
