/*
 * Turns the annotations that clip another into painter clips. worldPath gives one mask's outline,
 * MaskIndex finds masks by uid and keeps the outlines already computed, chainPaths walks from mask
 * to mask collecting them, and apply intersects them into a painter's clip. A uid of 0 means no
 * mask. An empty path means a mask that exists but has no outline, and it hides everything.
 */
#include "canvas/painters/ClipMaskChain.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "document/Annotation.h"
#include "document/shapes/ShapePaths.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include <QPainter>
#include <cmath>

namespace pictavo::ClipMaskChain {

namespace {

QPointF mapped(const QPointF &p, const Annotation &a) {
    return AnnotationGeometry::worldPoint(p, a);
}

// Every point of the path, control points included, through the annotation's tilt and turn.
QPainterPath throughWorld(const QPainterPath &path, const Annotation &a) {
    QPainterPath out;
    out.setFillRule(path.fillRule());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(mapped(e, a));
            break;
        case QPainterPath::LineToElement:
            out.lineTo(mapped(e, a));
            break;
        // A cubic takes up three elements: this one is the first control point, the next two are
        // the second control point and the end. Skipping two keeps them from being visited again.
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element to = path.elementAt(i + 2);
            out.cubicTo(mapped(e, a), mapped(c2, a), mapped(to, a));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

} // namespace

std::optional<QPainterPath> worldPath(const Annotation &m) {
    QPainterPath path;
    if (m.tool == Tool::text && !m.text.isEmpty() && m.vectorSubpaths.empty()) {
        const TextMetrics metrics = TextLayout::computeTextMetrics(m);
        path = TextGlyphOutlines::textGlyphPath(m, m.start, metrics);
        if (path.isEmpty())
            return std::nullopt;
    } else {
        const QRectF box = QRectF(m.start, m.end).normalized();
        // The negated test also refuses a NaN side.
        if (!(box.width() > 0.5 && box.height() > 0.5))
            return std::nullopt;
        path = ShapePaths::shapePath(m, box);
        if (path.elementCount() == 0)
            path.addRect(box); // lines, objects, counters and the rest clip to their box
    }
    if (path.elementCount() == 0)
        return std::nullopt;
    if (m.rotation == 0 && !m.flipH && !m.flipV && m.yaw == 0 && m.pitch == 0)
        return path;
    if (m.yaw != 0 || m.pitch != 0)
        return throughWorld(path, m);
    // QTransform applies the last call first: centre to origin, flip, rotate, move back. With
    // centre (10, 0), flipH and a quarter turn, (12, 0) becomes (2, 0), (-2, 0), (0, -2) and
    // finally (10, -2).
    const QPointF c = AnnotationGeometry::rotationCenter(m);
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotateRadians(m.rotation);
    t.scale(m.flipH ? -1 : 1, m.flipV ? -1 : 1);
    t.translate(-c.x(), -c.y());
    return t.map(path);
}

namespace {
thread_local std::uint64_t indexedHere = 0;
} // namespace

std::uint64_t MaskIndex::entriesIndexedOnThisThread() {
    return indexedHere;
}

MaskIndex::MaskIndex(const std::vector<Annotation> &list) : list_(list) {
    indexedHere += list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Annotation &a = list[i];
        if (a.maskUID != 0)
            first_.emplace(a.maskUID, i); // keeps the first of a uid given twice
        if (a.clipMaskUID != 0)
            clipping_.insert(a.clipMaskUID);
    }
}

const Annotation *MaskIndex::mask(std::int64_t uid) const {
    ++lookups_;
    const auto it = first_.find(uid);
    return it == first_.end() ? nullptr : &list_[it->second];
}

// Empty results are cached too, so a mask without an outline is not worked out again. The returned
// reference stays valid while the index lives, since later insertions do not move unordered_map
// elements. Const calls write the cache and the look-up count, so an index belongs to one thread
// at a time.
const QPainterPath &MaskIndex::outline(std::int64_t uid) const {
    const auto known = outlines_.find(uid);
    if (known != outlines_.end())
        return known->second;
    const Annotation *m = mask(uid);
    QPainterPath path = m ? worldPath(*m).value_or(QPainterPath()) : QPainterPath();
    return outlines_.emplace(uid, std::move(path)).first->second;
}

std::vector<QPainterPath> chainPaths(const Annotation &a, const MaskIndex &masks) {
    std::vector<QPainterPath> result;
    std::int64_t uid = a.clipMaskUID;
    for (int step = 0; step < maxDepth && uid != 0; ++step) {
        const Annotation *mask = masks.mask(uid);
        // An unknown uid ends the chain and adds no path, so it clips nothing, unlike a known mask
        // without an outline, whose empty path is added.
        if (!mask)
            break;
        result.push_back(masks.outline(uid));
        uid = mask->clipMaskUID;
    }
    return result;
}

std::vector<QPainterPath> chainPaths(const Annotation &a, const std::vector<Annotation> &list) {
    if (a.clipMaskUID == 0)
        return {};
    return chainPaths(a, MaskIndex(list));
}

void apply(QPainter &p, const std::vector<QPainterPath> &paths) {
    for (const QPainterPath &path : paths) {
        if (path.isEmpty())
            p.setClipRect(QRectF(), Qt::IntersectClip);
        else
            p.setClipPath(path, Qt::IntersectClip);
    }
}

} // namespace pictavo::ClipMaskChain
