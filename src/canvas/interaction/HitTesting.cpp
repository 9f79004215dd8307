/*
 * Decides which annotation and which handle lie under a point. For bodies, `hitIndex` walks the
 * list from its end and `hit` compares the point, taken into the annotation's own unrotated frame,
 * with a shape chosen by tool; line-like tools use outlines kept in `SilhouetteCache`. For handles
 * the direction is reversed: the knob lists and `handles` carry positions out to document
 * coordinates, and `handleHit` compares them with the point as given. The numbers it returns are
 * decoded again by the press and drag code, so a change of base or order here must be matched
 * there.
 */
#include "canvas/interaction/HitTesting.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/GestureMath.h"
#include "canvas/interaction/LiveCorners.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "document/geometry/LineCentre.h"
#include "document/geometry/LineSilhouette.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/transform/DragGeometry.h"
#include "document/transform/HandleGeometry.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Geo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo {

namespace {

using gesture_math::spanned;

QRectF grown(const QRectF &r, double m) {
    return r.adjusted(-m, -m, m, m);
}

// Contains on the closed rectangle: a zero-sized box still holds its own edge.
bool holds(const QRectF &r, QPointF p) {
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// An outline without points leaves the box null, which `hit` reads together with the empty fill as
// nothing to hit.
LineHitShape makeShape(const Annotation &a, const std::vector<Annotation> *all,
                       std::optional<std::size_t> index) {
    LineHitShape s;
    s.fill = lineSilhouette(a, all, index).fill;
    if (const auto box = BoundingBox::of(s.fill))
        s.box = box->rect();
    return s;
}

// Both ends of the time range count as visible, with a tiny tolerance for rounding, and a negative
// `animTOut` means no end. With 2 and 5 the annotation shows at exactly 5; with 2 and -1 it stays
// from 2 onwards.
bool visibleAt(const Annotation &a, double t) {
    return a.animTIn - 0.000001 <= t && (a.animTOut < 0 || t <= a.animTOut + 0.000001) &&
           !a.timelineHidden;
}

bool isVideoClip(const Annotation &a) {
    return a.videoSrcIn >= 0 && !a.videoObjectPath.isEmpty();
}

void appendRectHandles(std::vector<QPointF> &out, const QRectF &r) {
    const auto h = HandleGeometry::handles(r);
    out.insert(out.end(), h.begin(), h.end());
}

// Out and in direction knobs of a chain of points with tangents: out-knobs for all but the last,
// in-knobs for all but the first.
void directionKnobs(std::vector<HitTester::Knob> &out, const Annotation &a,
                    const std::vector<QPointF> &points, const std::vector<QPointF> &given,
                    int base) {
    // Stored tangents are used just when there is one per point; otherwise, as after a point was
    // added without one, they are computed from the points.
    const std::vector<QPointF> tangents =
        given.size() == points.size() ? given : TextGlyphOutlines::autoCurveTangents(points);
    if (tangents.size() != points.size())
        return;
    const auto world = [&](QPointF p) { return AnnotationGeometry::worldPoint(p, a); };
    // An even offset is an out-knob and an odd one an in-knob. Three points with base 300 give 300
    // for the first, 302 and 303 for the second and 305 for the third; 301 and 304 do not occur.
    for (std::size_t k = 0; k < points.size(); ++k) {
        const QPointF anchor = world(points[k]);
        if (k + 1 < points.size())
            out.push_back({base + 2 * int(k), world(points[k] + tangents[k]), anchor});
        if (k > 0)
            out.push_back({base + 2 * int(k) + 1, world(points[k] - tangents[k]), anchor});
    }
}

bool hasTextPath(const Annotation &a) {
    return a.tool == Tool::text && a.textPathMode == 1 && a.points.size() >= 2;
}

constexpr std::size_t maxAnchorKnobs = 120;

// (subpath, k) of every custom anchor: the vector subpaths' anchors when there are subpaths,
// else (-1, k) for each shape anchor. Empty when the shape has no custom anchors, or more than
// maxAnchorKnobs of them (they are then edited without knobs).
std::vector<std::pair<int, std::size_t>> customAnchorMap(const Annotation &a) {
    // The position in this map is the anchor's flat number, which both shape knob lists add to
    // their base. With subpaths of 4 and 3 anchors, position 5 is anchor 1 of subpath 1.
    std::vector<std::pair<int, std::size_t>> map;
    if (!ToolInfo::isShape(a.tool) || !(a.shapeAnchors.size() > 2 || !a.vectorSubpaths.empty()))
        return map;
    if (!a.vectorSubpaths.empty()) {
        for (std::size_t s = 0; s < a.vectorSubpaths.size(); ++s)
            for (std::size_t k = 0; k < a.vectorSubpaths[s].anchors.size(); ++k)
                map.emplace_back(int(s), k);
    } else {
        for (std::size_t k = 0; k < a.shapeAnchors.size(); ++k)
            map.emplace_back(-1, k);
    }
    if (map.size() > maxAnchorKnobs)
        map.clear();
    return map;
}

} // namespace

std::vector<HitTester::Knob> HitTester::curveDirectionHandleList(const Annotation &a) {
    std::vector<Knob> out;
    if (a.tool != Tool::curve)
        return out;
    // The chain runs start, controls, end, so `curveTangents` must hold its entries in that order
    // and number to be used.
    std::vector<QPointF> through{a.start};
    for (const Vec2 &c : LineCentre::curveControls(a))
        through.emplace_back(c.x, c.y);
    through.push_back(a.end);
    directionKnobs(out, a, through, a.curveTangents, 300);
    return out;
}

std::vector<HitTester::Knob> HitTester::textPathHandleList(const Annotation &a) {
    std::vector<Knob> out;
    if (!hasTextPath(a))
        return out;
    for (std::size_t k = 0; k < a.points.size(); ++k) {
        const QPointF w = AnnotationGeometry::worldPoint(a.points[k], a);
        // Knob and anchor are the same point, since this handle moves the path point itself and
        // has no arm.
        out.push_back({400 + int(k), w, w});
    }
    return out;
}

std::vector<HitTester::Knob> HitTester::textPathDirectionHandleList(const Annotation &a) {
    std::vector<Knob> out;
    if (hasTextPath(a))
        directionKnobs(out, a, a.points, a.curveTangents, 600);
    return out;
}

std::vector<HitTester::Knob> HitTester::shapeAnchorHandleList(const Annotation &a) {
    std::vector<Knob> out;
    const auto map = customAnchorMap(a);
    for (std::size_t j = 0; j < map.size(); ++j) {
        const auto [sub, k] = map[j];
        const QPointF p =
            sub < 0 ? a.shapeAnchors[k] : a.vectorSubpaths[std::size_t(sub)].anchors[k];
        const QPointF w = AnnotationGeometry::worldPoint(p, a);
        out.push_back({700 + int(j), w, w});
    }
    return out;
}

std::vector<HitTester::Knob> HitTester::shapeDirectionHandleList(const Annotation &a) {
    std::vector<Knob> out;
    const auto map = customAnchorMap(a);
    for (std::size_t j = 0; j < map.size(); ++j) {
        const auto [sub, k] = map[j];
        const std::vector<QPointF> &anchors =
            sub < 0 ? a.shapeAnchors : a.vectorSubpaths[std::size_t(sub)].anchors;
        const std::vector<QPointF> &tangents =
            sub < 0 ? a.shapeTangents : a.vectorSubpaths[std::size_t(sub)].tangents;
        // A tangent list shorter than the anchors counts as zero for the rest, and a zero tangent
        // gets no knobs because they would cover the anchor. The numbering still follows j, so
        // skipped anchors leave gaps rather than shifting later knobs.
        const QPointF t = k < tangents.size() ? tangents[k] : QPointF();
        if (!(std::abs(t.x()) > 0.001 || std::abs(t.y()) > 0.001))
            continue;
        const QPointF anchor = AnnotationGeometry::worldPoint(anchors[k], a);
        out.push_back(
            {800 + 2 * int(j), AnnotationGeometry::worldPoint(anchors[k] + t, a), anchor});
        out.push_back(
            {801 + 2 * int(j), AnnotationGeometry::worldPoint(anchors[k] - t, a), anchor});
    }
    return out;
}

// The returned reference holds until the next call, which may overwrite `fresh_` or clear the
// entries.
const LineHitShape &SilhouetteCache::shape(const Annotation &a, const std::vector<Annotation> *all,
                                           std::optional<std::size_t> index) {
    // With line jumps the outline also depends on the other annotations, which the key, made from
    // this one alone, cannot reflect; so it is rebuilt on each call.
    if (a.lineJump) {
        fresh_ = makeShape(a, all, index);
        return fresh_;
    }
    const std::size_t key = silhouetteKey(a);
    if (auto it = entries_.find(key); it != entries_.end())
        return it->second;
    // Clearing comes before the insertion so that the entry being returned survives. The map can
    // therefore reach `limit` + 1 entries.
    if (entries_.size() > limit)
        entries_.clear();
    return entries_.emplace(key, makeShape(a, all, index)).first->second;
}

std::optional<std::size_t> HitTester::hitIndex(QPointF point, bool skipVideoClips) const {
    const auto &list = doc_.annotations();
    // Going backwards lets the later of two overlapping annotations win.
    for (std::size_t i = list.size(); i-- > 0;) {
        const Annotation &a = list[i];
        // Without a video time, the time range and `timelineHidden` are both ignored.
        if (doc_.videoTime && !visibleAt(a, *doc_.videoTime))
            continue;
        if (skipVideoClips && isVideoClip(a))
            continue;
        // A locked annotation can be hit with the select tool; for other tools the search goes on
        // to what lies beneath it.
        if (a.locked && tool != Tool::select)
            continue;
        if (editingSuppressedIndex && *editingSuppressedIndex == std::int64_t(i))
            continue;
        // An animated annotation is tested in the pose shown at the current time, not the stored
        // one, but the index returned is still that of the stored entry.
        if (doc_.videoTime && !a.animKeys.empty()) {
            if (hit(doc_.displayAnnotation(std::int64_t(i)), point, i))
                return i;
        } else if (hit(a, point, i)) {
            return i;
        }
    }
    return std::nullopt;
}

bool HitTester::hit(const Annotation &a, QPointF point, std::optional<std::size_t> index) const {
    if (a.tool == Tool::select || a.tool == Tool::pen)
        return false;
    // A tilted annotation is tested against its projected quad alone, with no margin and no look
    // at its tool. If no quad can be made, the flat tests below apply.
    if (a.yaw != 0 || a.pitch != 0) {
        if (const auto quad = AnnotationGeometry::annotationQuad(a))
            return DragGeometry::pointInPolygon(point, {quad->begin(), quad->end()});
    }
    const QPointF p = AnnotationGeometry::localPoint(point, a);
    if (ToolInfo::isShape(a.tool)) {
        // A stroke 6 wide with an outline of 2 gives 6 / 2 + 4 + 2 = 9; without the stroke it is
        // 6. The whole box counts, so a click in the empty middle of an unfilled shape hits it.
        const double m = (a.strokeEnabled ? a.lineWidth / 2 + 4 : 4) + a.outlineWidth;
        return holds(grown(spanned(a.start, a.end), m), p);
    }
    switch (a.tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::leader:
    case Tool::curve: {
        const LineHitShape &s = cache_.shape(a, &doc_.annotations(), index);
        if (s.box.isNull() && s.fill.empty())
            return false;
        const double reach = a.outlineWidth + 6;
        // The box test is a cheap way out before the distance to the contours is measured. Its
        // margin must not be smaller than `reach`, or near misses that should hit would be
        // dropped.
        if (!holds(grown(s.box, reach), p))
            return false;
        const Vec2 v{p.x(), p.y()};
        return Geo::contains(s.fill, v) || Geo::distToContours(s.fill, v) < reach;
    }
    case Tool::pencil: {
        // A single point has no segment to measure, so such a stroke is not hit.
        if (a.points.size() < 2 || !holds(grown(AnnotationGeometry::annotationBounds(a), 7), p))
            return false;
        for (std::size_t k = 1; k < a.points.size(); ++k)
            if (DragGeometry::distance(p, a.points[k - 1], a.points[k]) < 7)
                return true;
        return false;
    }
    case Tool::highlight:
    case Tool::blur:
    case Tool::spotlight:
    case Tool::crop:
    case Tool::object:
        return holds(grown(spanned(a.start, a.end), 4), p);
    case Tool::text:
    case Tool::callout:
        return holds(grown(AnnotationGeometry::annotationBounds(a), 4), p);
    case Tool::counter:
        // The floor keeps small counters clickable: scale 1 gives a radius of 17, and scale 0.1 is
        // treated as 0.2 and gives 5.8.
        if (a.counterShape == 0)
            return std::hypot(p.x() - a.start.x(), p.y() - a.start.y()) <=
                   14 * std::max(a.counterScale, 0.2) + 3;
        return holds(grown(AnnotationGeometry::annotationBounds(a), 3), p);
    case Tool::magnifier: {
        const QRectF lens = spanned(a.start, a.end);
        if (holds(grown(lens, 4), p))
            return true;
        if (!a.magScope)
            return false;
        // A scoped magnifier can also be taken by its monitor or by the straight line between the
        // centres of lens and monitor.
        const QRectF monitor = CalloutGeometry::magnifierMonitorRect(a);
        return holds(grown(monitor, 4), p) ||
               DragGeometry::distance(p, lens.center(), monitor.center()) <= a.outlineWidth + 6;
    }
    default:
        return false;
    }
}

bool HitTester::calloutTipOutside(const Annotation &a) {
    const QRectF plate = CalloutGeometry::calloutPlate(a);
    const QPointF tip = a.calloutTail;
    // In units of the half axes the oval is the unit circle, so a sum above 1 lies outside. The
    // 0.5 floors prevent a division by zero on a flat plate.
    if (a.calloutOval) {
        const double nx = (tip.x() - plate.center().x()) / std::max(plate.width() / 2, 0.5);
        const double ny = (tip.y() - plate.center().y()) / std::max(plate.height() / 2, 0.5);
        return nx * nx + ny * ny > 1.0001;
    }
    const double r = std::max(
        0.0, std::min(std::min(plate.width(), plate.height()) / 2, std::max(a.cornerRadius, 2.0)));
    // The tip is clamped to the plate shrunk by r and its distance compared with r, which tests
    // the rounded corners too. On a 100 by 40 plate at the origin with r = 10, tip (98, 2) clamps
    // to (90, 10); the distance of about 11.3 puts it outside although it is within the rectangle.
    const QPointF c(
        std::clamp(tip.x(), plate.left() + r, std::max(plate.left() + r, plate.right() - r)),
        std::clamp(tip.y(), plate.top() + r, std::max(plate.top() + r, plate.bottom() - r)));
    return std::hypot(tip.x() - c.x(), tip.y() - c.y()) > r + 0.001;
}

// The position in the returned list becomes the handle number, so the order is part of the
// contract and additions belong at the end.
std::vector<QPointF> HitTester::baseHandles(const Annotation &a) {
    std::vector<QPointF> out;
    switch (a.tool) {
    case Tool::arrow:
    case Tool::line:
        return {a.start, a.end};
    case Tool::leader:
        return a.points;
    case Tool::curve: {
        // The ends come first here, as handles 0 and 1, and controls start at 2, unlike the
        // start-to-end chain of `curveDirectionHandleList`.
        out = {a.start, a.end};
        for (const Vec2 &c : LineCentre::curveControls(a))
            out.emplace_back(c.x, c.y);
        return out;
    }
    case Tool::pencil:
    case Tool::text:
    case Tool::counter:
        appendRectHandles(out, AnnotationGeometry::annotationBounds(a));
        if (a.tool == Tool::counter && (a.counterShape == 2 || a.counterShape == 3))
            out.push_back(CalloutGeometry::counterTailTip(a));
        return out;
    case Tool::magnifier:
        appendRectHandles(out, spanned(a.start, a.end));
        if (a.magScope) {
            const auto c =
                HandleGeometry::rectCornerHandles(CalloutGeometry::magnifierMonitorRect(a));
            out.insert(out.end(), c.begin(), c.end());
        }
        return out;
    case Tool::callout: {
        const QRectF plate = CalloutGeometry::calloutPlate(a);
        const auto c = HandleGeometry::rectCornerHandles(plate);
        out.assign(c.begin(), c.end());
        out.push_back(a.calloutTail);
        // The four corners are 0 to 3 and the tail tip is 4. Handles 5 and 6, the tail's bases,
        // exist just while the tip is set and lies outside the plate.
        if (!a.calloutTail.isNull() && calloutTipOutside(a)) {
            const auto [b0, b1] = CalloutGeometry::calloutTailBases(a, plate);
            out.push_back(b0);
            out.push_back(b1);
        }
        return out;
    }
    case Tool::select:
    case Tool::pen:
        return out;
    default:
        appendRectHandles(out, spanned(a.start, a.end));
        return out;
    }
}

std::vector<QPointF> HitTester::handles(const Annotation &a) {
    std::vector<QPointF> out = baseHandles(a);
    for (QPointF &p : out)
        p = AnnotationGeometry::worldPoint(p, a);
    return out;
}

QRectF HitTester::worldAABB(const Annotation &a) {
    if (const auto quad = AnnotationGeometry::annotationQuad(a))
        return BoundingBox::of(*quad).value_or(BoundingBox{}).rect();
    const QRectF b = AnnotationGeometry::annotationBounds(a);
    if (a.rotation == 0 && !a.flipH && !a.flipV)
        return b;
    // Bounds are taken again from the mapped corners: a 100 by 100 square turned by 45 degrees
    // needs a box about 141 wide.
    std::array<QPointF, 4> corners = HandleGeometry::rectCornerHandles(b);
    for (QPointF &c : corners)
        c = AnnotationGeometry::worldPoint(c, a);
    return BoundingBox::of(corners).value_or(BoundingBox{}).rect();
}

// One locked member withdraws the box for the whole selection, while indices outside the list are
// skipped and not counted. Fewer than two remaining members give no box.
std::optional<QRectF> HitTester::groupResizeRect() const {
    const auto &list = doc_.annotations();
    std::optional<QRectF> box;
    int count = 0;
    for (std::int64_t i : doc_.selection()) {
        if (i < 0 || std::size_t(i) >= list.size())
            continue;
        if (list[std::size_t(i)].locked)
            return std::nullopt;
        const QRectF r = worldAABB(list[std::size_t(i)]);
        // Taking minima and maxima by hand also counts a box of zero size, which `QRectF::united`
        // would ignore.
        box = box ? QRectF(QPointF(std::min(box->left(), r.left()), std::min(box->top(), r.top())),
                           QPointF(std::max(box->right(), r.right()),
                                   std::max(box->bottom(), r.bottom())))
                  : r;
        ++count;
    }
    if (count < 2)
        return std::nullopt;
    return box;
}

// Group 0 means ungrouped and is kept out of `groups`, so it pulls nothing in. If annotations 1
// and 4 share group 7, selecting 1 yields both; the given indices are kept in any case.
std::set<std::int64_t> HitTester::expandToGroups(const std::set<std::int64_t> &indices) const {
    const auto &list = doc_.annotations();
    std::set<std::int64_t> groups;
    for (std::int64_t i : indices)
        if (i >= 0 && std::size_t(i) < list.size() && list[std::size_t(i)].groupID != 0)
            groups.insert(list[std::size_t(i)].groupID);
    if (groups.empty())
        return indices;
    std::set<std::int64_t> out = indices;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (groups.count(list[i].groupID))
            out.insert(std::int64_t(i));
    return out;
}

// The first match wins, so the order below settles overlaps: rotation knob, direction knobs and
// anchors, corner-radius knobs, then plain handles. `scale` must be positive; at 2, a reach of 8
// covers 4 document points.
std::optional<int> HitTester::handleHit(std::size_t index, QPointF point, double scale) const {
    const auto &list = doc_.annotations();
    if (index >= list.size() || list[index].locked)
        return std::nullopt;
    const Annotation &a = list[index];
    const auto within = [&](QPointF h, double reach) {
        return std::hypot(h.x() - point.x(), h.y() - point.y()) <= reach / scale;
    };
    if (const auto knob = AnnotationGeometry::rotationHandle(a, scale); knob && within(*knob, 11))
        return rotationKnob;
    // The builders return an empty list for annotations they do not apply to, so no tool check is
    // needed here. Direction knobs stand before their anchors and win where the two overlap.
    const std::pair<std::vector<Knob> (*)(const Annotation &), double> lists[] = {
        {curveDirectionHandleList, 8},
        {textPathDirectionHandleList, 8},
        {textPathHandleList, 9},
        {shapeDirectionHandleList, 8},
        {shapeAnchorHandleList, 9}};
    for (const auto &[list, reach] : lists)
        for (const Knob &k : list(a))
            if (within(k.knob, reach))
                return k.index;
    if (LiveCorners::takesKnobs(a))
        for (const LiveCorners::Knob &k : LiveCorners::handleList(a, scale))
            if (within(k.knob, 9))
                return liveCornerBase + k.corner;
    // Plain handles come last, so a knob lying over one, such as a text path's end on a box
    // corner, stays reachable.
    const std::vector<QPointF> hs = handles(a);
    for (std::size_t k = 0; k < hs.size(); ++k)
        if (within(hs[k], 8))
            return int(k);
    return std::nullopt;
}

} // namespace pictavo
