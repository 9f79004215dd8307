/*
 * Works out one scale and offset for a change that affects many annotations and applies it through
 * AnnotationTransform::scaleAnnotation. A group drag runs from groupScale through resized to
 * apply, beginning with the originals each time so that rounding does not build up over the drag.
 * keepingAnnotationsFixed instead measures the document mapping on both sides of a change and
 * cancels the difference with fixingFor. Both writers store the list at most once and leave
 * recording undo to their caller.
 */
#include "canvas/interaction/handles/GroupResize.h"

#include "canvas/interaction/CardHits.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"
#include "document/transform/AnnotationTransform.h"
#include "document/transform/HandleGeometry.h"

#include <algorithm>
#include <cmath>

namespace pictavo::GroupResize {

std::optional<Scale> groupScale(const QRectF &start, int corner, QPointF cursor) {
    if (corner < 0 || corner > 3 || !std::isfinite(cursor.x()) || !std::isfinite(cursor.y()))
        return std::nullopt;
    const auto corners = HandleGeometry::rectCornerHandles(start);
    const QPointF h = corners[std::size_t(corner)];
    const QPointF a = corners[std::size_t(3 - corner)];
    const QPointF d = h - a;
    const double len2 = QPointF::dotProduct(d, d);
    // The limit applies to the squared length, so a diagonal of 0.1 or less is refused. The
    // negated test refuses NaN as well.
    if (!(len2 > 0.01) || !std::isfinite(len2))
        return std::nullopt;
    const double e = std::min(start.width(), start.height());
    const double lower = e <= 8 ? 1 : std::max(8 / e, 0.01);
    // For a 100 by 50 box, a cursor 200 to the right of the fixed corner and level with it gives
    // 20000 / 12500 = 1.6. Past the fixed corner the projection turns negative, and the lower
    // limit keeps the group from flipping over.
    const double s = std::clamp(QPointF::dotProduct(cursor - a, d) / len2, lower, 100.0);
    if (!std::isfinite(s))
        return std::nullopt;
    return Scale{s, a};
}

drag::Originals resized(const drag::Originals &originals, const QRectF &start, int corner,
                        QPointF cursor) {
    const auto s = groupScale(start, corner, cursor);
    if (!s)
        return {};
    // With points mapped as p * factor + t, this offset leaves the fixed corner where it is.
    const QPointF t = s->about * (1 - s->factor);
    drag::Originals out;
    for (const auto &[i, a] : originals)
        out.emplace_hint(out.end(), i, AnnotationTransform::scaleAnnotation(a, s->factor, t));
    return out;
}

void apply(CanvasDocument &doc, const drag::Originals &originals, const QRectF &start, int corner,
           QPointF cursor) {
    const drag::Originals changed = resized(originals, start, corner, cursor);
    if (changed.empty())
        return;
    std::vector<Annotation> next = doc.annotations();
    bool any = false;
    for (const auto &[i, a] : changed)
        if (i >= 0 && std::size_t(i) < next.size()) {
            next[std::size_t(i)] = a;
            any = true;
        }
    if (any)
        doc.setAnnotations(std::move(next));
}

CardMeasure cardResizeMeasure(QPointF cursor, QPointF anchor, QSizeF startCard, int corner,
                              double rotation) {
    const bool left = corner == 0 || corner == 2;
    const bool top = corner == 0 || corner == 1;
    // The anchor is the fixed corner of the unturned card, so the centre lies half a card away
    // from it, towards the dragged corner.
    const QPointF c = anchor + QPointF(left ? -startCard.width() / 2 : startCard.width() / 2,
                                       top ? -startCard.height() / 2 : startCard.height() / 2);
    CardMeasure m;
    m.pivot = CardHits::turned(anchor, c, rotation);
    // Turning the cursor back about the pivot makes the reach a plain difference in x and y.
    const QPointF u = rotation != 0 ? CardHits::turned(cursor, m.pivot, -rotation) : cursor;
    m.dw = std::max(0.0, left ? m.pivot.x() - u.x() : u.x() - m.pivot.x());
    m.dh = std::max(0.0, top ? m.pivot.y() - u.y() : u.y() - m.pivot.y());
    return m;
}

std::optional<Fixing> fixingFor(const Mapping &before, const Mapping &after) {
    if (before.scale <= 0.0001 || after.scale <= 0.0001)
        return std::nullopt;
    // Solves for the q' that the new mapping draws where the old one drew q: q' = q * k + t. If
    // the scale goes from 2 to 1 with all origins at 0, k is 2, and a point at 10, drawn at 20
    // before, moves to 20 and is still drawn there.
    const double k = before.scale / after.scale;
    const QPointF t = (before.image - before.content * before.scale -
                       (after.image - after.content * after.scale)) /
                      after.scale;
    // Differences of rounding size count as no change, which spares storing a new list.
    if (std::abs(k - 1) < 0.000001 && std::abs(t.x()) < 0.0001 && std::abs(t.y()) < 0.0001)
        return std::nullopt;
    if (!std::isfinite(k) || !std::isfinite(t.x()) || !std::isfinite(t.y()))
        return std::nullopt;
    return Fixing{k, t};
}

void keepingAnnotationsFixed(CanvasDocument &doc, const std::function<void()> &change) {
    if (doc.annotations().empty()) {
        change();
        return;
    }
    const auto mapping = [&doc] {
        const BGLayout layout = doc.layout();
        return Mapping{layout.image.topLeft(), layout.contentScale,
                       doc.effectiveContentRect().topLeft()};
    };
    const Mapping before = mapping();
    change();
    const auto fix = fixingFor(before, mapping());
    if (!fix)
        return;
    // Copied only after the change has run, so that whatever it did to the annotations is kept.
    std::vector<Annotation> next = doc.annotations();
    for (Annotation &a : next)
        a = AnnotationTransform::scaleAnnotation(a, fix->factor, fix->translate);
    doc.setAnnotations(std::move(next));
}

} // namespace pictavo::GroupResize
