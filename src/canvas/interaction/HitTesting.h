#pragma once

#include "document/Tool.h"
#include "foundation/geometry/Vec2.h"

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace pictavo {

struct Annotation;
class CanvasDocument;

// The filled outline of a line (arrow, line, leader, curve) as hit testing reads it, with the box
// around its contours so that far points are rejected without measuring.
struct LineHitShape {
    PolygonSet fill;
    QRectF box; // empty when the outline holds no point
};

// Line outlines keyed by the fields they depend on. Lines with jumps are computed each time
// (their jumps depend on the other lines); the cache is emptied whole when it grows past
// `limit` entries.
class SilhouetteCache {
public:
    static constexpr std::size_t limit = 256;
    const LineHitShape &shape(const Annotation &a, const std::vector<Annotation> *all,
                              std::optional<std::size_t> index);
    std::size_t size() const { return entries_.size(); }

private:
    std::unordered_map<std::size_t, LineHitShape> entries_;
    LineHitShape fresh_;
};

// What lies under a point of the canvas: the top-most annotation, its handles and the box of a
// group. Annotation geometry is in document points; handle reaches are screen distances divided
// by the view scale (magnification times the layout's content scale).
class HitTester {
public:
    // Handle numbers besides the base handles 0, 1, 2, ...
    static constexpr int rotationKnob = 99;
    static constexpr int liveCornerBase = 900;

    HitTester(const CanvasDocument &document, SilhouetteCache &cache)
        : doc_(document), cache_(cache) {}

    Tool tool = Tool::select;
    std::optional<std::int64_t> editingSuppressedIndex;

    // The top-most annotation under `point`, or none.
    std::optional<std::size_t> hitIndex(QPointF point, bool skipVideoClips) const;
    // Whether annotation `a` (shown as at index `index`) is hit at `point`.
    bool hit(const Annotation &a, QPointF point, std::optional<std::size_t> index) const;

    // The handle points of `a` in its own frame and on the canvas, in handle order.
    static std::vector<QPointF> baseHandles(const Annotation &a);
    static std::vector<QPointF> handles(const Annotation &a);
    // A knob with its handle number and, for direction knobs, the point it belongs to; both on
    // the canvas.
    struct Knob {
        int index = 0;
        QPointF knob;
        QPointF anchor;
    };
    // Direction knobs of a curve's through-points (300 + 2k out, 301 + 2k in).
    static std::vector<Knob> curveDirectionHandleList(const Annotation &a);
    // Points of a text set on a free path (400 + k) and their direction knobs (600 + 2k, 601 + 2k).
    static std::vector<Knob> textPathHandleList(const Annotation &a);
    static std::vector<Knob> textPathDirectionHandleList(const Annotation &a);
    // Custom shape anchors (700 + j) and their direction knobs (800 + 2j, 801 + 2j); none past
    // 120 anchors.
    static std::vector<Knob> shapeAnchorHandleList(const Annotation &a);
    static std::vector<Knob> shapeDirectionHandleList(const Annotation &a);

    // The axis-aligned box around `a` as drawn.
    static QRectF worldAABB(const Annotation &a);
    // The box of a multi-selection that can be resized or turned as a group: none with fewer
    // than two valid members or with a locked member.
    std::optional<QRectF> groupResizeRect() const;
    // The given indices grown by every annotation sharing a group with one of them.
    std::set<std::int64_t> expandToGroups(const std::set<std::int64_t> &indices) const;

    // The handle of a single selected, unlocked annotation under `point` at view scale `scale`:
    // the rotation knob (99) within 11 screen points, then curve, text-path and shape knobs, the
    // live corner knobs (900 + corner) within 9, then the first base handle within 8. Within a
    // list the first in reach wins, not the nearest.
    std::optional<int> handleHit(std::size_t index, QPointF point, double scale) const;

    // Whether a callout's tail tip lies outside its plate (then it has two tail base handles).
    static bool calloutTipOutside(const Annotation &a);

private:
    const CanvasDocument &doc_;
    SilhouetteCache &cache_;
};

} // namespace pictavo
