#pragma once

#include "document/MeshSpec.h"
#include "kit/color/stores/Rgb.h"

#include <QPointF>
#include <QRectF>
#include <optional>

namespace pictavo {

// The state and mouse rules of the mesh preview, without a widget. The working rectangle is the
// view's bounds inset by 8; a mesh coordinate (u, v), v from the top, maps onto it. Mode 0 edits
// the colour points, mode 1 places the swirl centre.
class MeshEditorModel {
public:
    static constexpr double markerR = 7;
    static constexpr double hitRadius = 11;

    // What a press or drag did, in the order the callbacks fire: will-change (before anything
    // changed), select, change.
    struct Events {
        bool willChange = false;
        bool selected = false;
        bool changed = false;
    };

    static QRectF workRect(const QRectF &bounds);
    static QPointF toView(double u, double v, const QRectF &bounds);
    // The mesh coordinate under a view point, each clamped to 0...1 (no division where the
    // working rectangle is 1 point or less across).
    static QPointF toMesh(const QPointF &point, const QRectF &bounds);

    MeshSpec spec;
    int selected = 0;
    int editMode = 0;

    bool hasSelection() const;
    bool dragging() const { return dragging_; }

    Events mouseDown(const QPointF &point, const QRectF &bounds);
    Events mouseDragged(const QPointF &point, const QRectF &bounds);
    void mouseUp() { dragging_ = false; }

    // The selected point's colour (alpha dropped); nothing without a selection.
    bool setSelectedColor(const Rgb &rgb);
    // The selected point's colour, or none without a selection.
    std::optional<Rgb> selectedColor() const;
    // Removes the selected point while more than two remain.
    bool deleteSelected();
    // The selection brought back into the list (0 when it is empty).
    void clampSelection();

private:
    bool dragging_ = false;
};

} // namespace pictavo
