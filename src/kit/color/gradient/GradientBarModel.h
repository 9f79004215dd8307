#pragma once

#include "document/Color.h"
#include "document/GradientSpec.h"

#include <QPointF>
#include <QRectF>
#include <vector>

namespace pictavo {

// The state and mouse rules of the gradient stop bar, without a widget. Geometry for a view of
// width W (y down): the colour bar is x 8, y 2, W − 16 wide, 30 high; a stop at location t sits
// at x = 8 + t × (W − 16); the marker strip lies below the bar.
class GradientBarModel {
public:
    static constexpr double barH = 30;
    static constexpr double markerH = 16;

    // What a press did, in the order the callbacks fire: select, then change.
    struct Press {
        bool selected = false;
        bool changed = false;
    };

    // System blue at 0, system purple at 1.
    static std::vector<GradientStop> defaultStops();
    static QRectF barRect(double width);
    static double stopX(double loc, double width);
    // The bar location under x, clamped to 0...1.
    static double locationAt(double x, double width);

    // Fewer than two stops give the default pair; otherwise the stops sorted by location (stable;
    // a location that is not a number counts as 0). The first stop is selected.
    void setStops(const std::vector<GradientStop> &stops);
    const std::vector<GradientStop> &stops() const { return stops_; }
    GradientSpec spec() const { return {stops_}; }

    int selected() const { return selected_; }
    void setSelected(int index) { selected_ = index; }
    bool hasSelection() const;
    bool dragging() const { return dragging_; }

    // A press on the marker strip within 9 points of a stop selects it; a press on the bar (grown
    // by 2) adds a stop with the gradient's own colour there. Either starts a drag.
    Press mouseDown(const QPointF &point, double width);
    // Moves the selected stop while dragging, held 0.0001 inside its neighbours; true when moved.
    bool mouseDragged(const QPointF &point, double width);
    void mouseUp() { dragging_ = false; }

    // The selected stop's colour (alpha included) or location (clamped to 0...1, stops re-sorted;
    // the moved stop stays selected). Nothing without a selection.
    bool setSelectedColor(const Color &color);
    bool setSelectedLoc(double loc);
    // Removes the selected stop while more than two remain; the selection moves to the smaller of
    // the old index and the new last index.
    bool deleteSelected();

private:
    // Stable sort by location; returns the new index of the stop that stood at `tracked`.
    int sortTracking(int tracked);

    std::vector<GradientStop> stops_ = defaultStops();
    int selected_ = 0;
    bool dragging_ = false;
};

} // namespace pictavo
