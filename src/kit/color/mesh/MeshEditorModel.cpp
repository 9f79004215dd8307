/*
 * Turns presses and drags in a view into edits of a mesh spec, without a widget. Positions pass
 * through toMesh(), which maps the view inset by 8 points to 0...1 on both axes. While editMode is
 * 1 the mouse sets swirlX and swirlY; otherwise a press selects a point or adds one, and the drag
 * that follows moves it. Each call returns Events describing its outcome.
 */
#include "kit/color/mesh/MeshEditorModel.h"

#include "kit/color/mesh/MeshColorAt.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

QRectF MeshEditorModel::workRect(const QRectF &bounds) {
    return bounds.adjusted(8, 8, -8, -8);
}

QPointF MeshEditorModel::toView(double u, double v, const QRectF &bounds) {
    const QRectF r = workRect(bounds);
    return {r.left() + u * r.width(), r.top() + v * r.height()};
}

// The inverse of toView(), clamped: in bounds of 216 × 116 at the origin the work area is 200 ×
// 100, so (108, 33) gives (0.5, 0.25).
QPointF MeshEditorModel::toMesh(const QPointF &p, const QRectF &bounds) {
    const QRectF r = workRect(bounds);
    double u = p.x() - r.left();
    double v = p.y() - r.top();
    // A side of 1 or less is not divided by, so an area shrunk to nothing causes no division by
    // zero.
    if (r.width() > 1)
        u /= r.width();
    if (r.height() > 1)
        v /= r.height();
    const auto unit = [](double x) { return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0; };
    return {unit(u), unit(v)};
}

bool MeshEditorModel::hasSelection() const {
    return selected >= 0 && selected < static_cast<int>(spec.points.size());
}

MeshEditorModel::Events MeshEditorModel::mouseDown(const QPointF &p, const QRectF &bounds) {
    const QPointF uv = toMesh(p, bounds);
    if (editMode == 1) {
        spec.swirlX = uv.x();
        spec.swirlY = uv.y();
        dragging_ = true;
        return {true, false, true};
    }
    for (std::size_t i = 0; i < spec.points.size(); ++i) {
        const MeshPoint &pt = spec.points[i];
        const QPointF c = toView(pt.x, pt.y, bounds);
        // Distance is measured in view points, so the hit area stays round whatever the shape of
        // the mesh. The lowest index wins where points overlap.
        if (std::hypot(c.x() - p.x(), c.y() - p.y()) <= hitRadius) {
            selected = int(i);
            dragging_ = true;
            return {true, true, false};
        }
    }
    // Read before the point is added, so the new point takes the colour already blended there, or
    // gray on an empty mesh.
    const Rgb c = meshColorAt(spec, uv.x(), uv.y());
    spec.points.push_back({uv.x(), uv.y(), c[0], c[1], c[2]});
    selected = static_cast<int>(spec.points.size()) - 1;
    dragging_ = true;
    return {true, true, true};
}

MeshEditorModel::Events MeshEditorModel::mouseDragged(const QPointF &p, const QRectF &bounds) {
    if (!dragging_)
        return {};
    const QPointF uv = toMesh(p, bounds);
    if (editMode == 1) {
        spec.swirlX = uv.x();
        spec.swirlY = uv.y();
        return {false, false, true};
    }
    if (!hasSelection())
        return {};
    MeshPoint &pt = spec.points[std::size_t(selected)];
    pt.x = uv.x();
    pt.y = uv.y();
    return {false, false, true};
}

bool MeshEditorModel::setSelectedColor(const Rgb &rgb) {
    if (!hasSelection())
        return false;
    MeshPoint &pt = spec.points[std::size_t(selected)];
    pt.r = RgbOps::clampComponent(rgb[0]);
    pt.g = RgbOps::clampComponent(rgb[1]);
    pt.b = RgbOps::clampComponent(rgb[2]);
    return true;
}

std::optional<Rgb> MeshEditorModel::selectedColor() const {
    if (!hasSelection())
        return std::nullopt;
    const MeshPoint &pt = spec.points[std::size_t(selected)];
    return Rgb{RgbOps::clampComponent(pt.r), RgbOps::clampComponent(pt.g),
               RgbOps::clampComponent(pt.b)};
}

bool MeshEditorModel::deleteSelected() {
    // At least two points remain. Deleting index 2 of three moves the selection to 1; deleting
    // index 0 leaves it on the point that followed.
    if (spec.points.size() < 3 || !hasSelection())
        return false;
    spec.points.erase(spec.points.begin() + selected);
    selected = std::min(selected, static_cast<int>(spec.points.size()) - 1);
    return true;
}

// Brings the index back into range when the number of points has changed: 4 with three points
// becomes 2. With no points it becomes 0, and hasSelection() is still false.
void MeshEditorModel::clampSelection() {
    const int n = static_cast<int>(spec.points.size());
    selected = n == 0 ? 0 : std::clamp(selected, 0, n - 1);
}

} // namespace pictavo
