/*
 * Lines up or spreads out the selected annotations of a document. The selection is first gathered
 * into units, where a group counts as one; each unit gets an offset, and the offsets are then
 * applied to all its members, so a group keeps its inner arrangement. Positions come from what is
 * visible rather than from stored points. Texts can also be matched by baseline, a separate path
 * that moves each text on its own. debugAlign is the entry that takes names and indices instead of
 * typed values.
 */
#include "canvas/interaction/Alignment.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/state/CanvasDocument.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/transform/AnnotationTransform.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <map>

namespace pictavo::Alignment {

namespace {

// Something that moves as one piece: indices into the document's annotations and the union of
// their visual bounds.
struct Unit {
    std::vector<std::size_t> members;
    QRectF box;
};

// Locked annotations and indices out of range are skipped. Only selected members of a group join
// its unit, and group 0 means ungrouped. With 2, 5 and 7 selected, and 2 and 7 in one group, the
// units are {2, 7} and {5}.
std::vector<Unit> unitsOf(const CanvasDocument &doc) {
    const std::vector<Annotation> &all = doc.annotations();
    std::vector<Unit> units;
    std::map<std::int64_t, std::size_t> byGroup;
    for (std::int64_t i : doc.selection()) {
        if (i < 0 || std::size_t(i) >= all.size() || all[std::size_t(i)].locked)
            continue;
        const Annotation &a = all[std::size_t(i)];
        const QRectF b = visualBounds(a);
        if (a.groupID != 0) {
            if (auto it = byGroup.find(a.groupID); it != byGroup.end()) {
                Unit &u = units[it->second];
                u.members.push_back(std::size_t(i));
                u.box = u.box.united(b);
                continue;
            }
            // Taken before the push below, so it is the index the new unit will have.
            byGroup[a.groupID] = units.size();
        }
        units.push_back(Unit{{std::size_t(i)}, b});
    }
    return units;
}

// Makes the gaps between neighbours equal and fills in one offset per unit. Widths 10, 20, 10 at
// left edges 0, 15, 60 span 70, leave 30 free and so give gaps of 15: the middle one moves to 25
// and the others stay. Needs at least two units, because the gap is divided by their number less
// one.
void distribute(std::vector<Unit> &units, std::vector<QPointF> &offsets, bool alongX,
                std::optional<QRectF> reference) {
    const auto lo = [alongX](const QRectF &r) { return alongX ? r.left() : r.top(); };
    const auto hi = [alongX](const QRectF &r) { return alongX ? r.right() : r.bottom(); };
    const auto size = [alongX](const QRectF &r) { return alongX ? r.width() : r.height(); };
    std::vector<std::size_t> order(units.size());
    // Indices are sorted instead of the units, so that offsets[k] keeps belonging to units[k].
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Ordered by centre; units with equal centres keep their selection order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return lo(units[a].box) + size(units[a].box) / 2 <
               lo(units[b].box) + size(units[b].box) / 2;
    });
    double total = 0;
    for (const Unit &u : units)
        total += size(u.box);
    // Without a reference, the first and last unit by centre fix the span and stay in place, even
    // when a wide unit between them reaches further out.
    const double start = reference ? lo(*reference) : lo(units[order.front()].box);
    const double end = reference ? hi(*reference) : hi(units[order.back()].box);
    // Negative when the units together are larger than the span; they then overlap by equal
    // amounts.
    const double gap = (end - start - total) / double(units.size() - 1);
    double cursor = start;
    for (std::size_t k : order) {
        const double d = cursor - lo(units[k].box);
        offsets[k] = alongX ? QPointF(d, 0) : QPointF(0, d);
        cursor += size(units[k].box) + gap;
    }
}

} // namespace

// Text without a fill is measured by the ink of its glyphs, since the layout box has room around
// them that would make it look misaligned. Text that leaves no ink, such as blanks, falls back to
// the general bounds.
QRectF visualBounds(const Annotation &a) {
    if (a.tool == Tool::text && !a.filled && !a.text.isEmpty()) {
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        const QRectF ink = TextGlyphOutlines::textGlyphPath(a, a.start, m).boundingRect();
        if (!ink.isNull() && ink.width() > 0 && ink.height() > 0)
            return ink;
    }
    return AnnotationGeometry::annotationBounds(a);
}

// Returns how many annotations moved, counting each member of a group. With 0 the document is left
// untouched and no undo is recorded.
int align(CanvasDocument &doc, Mode mode, std::optional<QRectF> reference) {
    std::vector<Unit> units = unitsOf(doc);
    const bool distributes = mode == Mode::distributeH || mode == Mode::distributeV;
    // Two units are needed to align and three to distribute, also when a reference is given.
    if (units.size() < (distributes ? 3u : 2u))
        return 0;
    QRectF r = units.front().box;
    for (const Unit &u : units)
        r = r.united(u.box);
    // The reference replaces the union of the boxes: units are then placed against it and not
    // against each other.
    if (reference)
        r = *reference;
    std::vector<QPointF> offsets(units.size());
    if (distributes) {
        distribute(units, offsets, mode == Mode::distributeH, reference);
    } else {
        for (std::size_t k = 0; k < units.size(); ++k) {
            const QRectF &u = units[k].box;
            switch (mode) {
            case Mode::left:
                // With the target's left edge at 10 and the unit's at 25, the offset is -15. The
                // other cases do the same with their own edge or centre.
                offsets[k] = {r.left() - u.left(), 0};
                break;
            case Mode::centerX:
                offsets[k] = {r.center().x() - u.center().x(), 0};
                break;
            case Mode::right:
                offsets[k] = {r.right() - u.right(), 0};
                break;
            case Mode::top:
                offsets[k] = {0, r.top() - u.top()};
                break;
            case Mode::centerY:
                offsets[k] = {0, r.center().y() - u.center().y()};
                break;
            case Mode::bottom:
                offsets[k] = {0, r.bottom() - u.bottom()};
                break;
            default:
                break;
            }
        }
    }
    std::vector<std::size_t> moving;
    // Differences this small are rounding noise; leaving them out keeps an already aligned
    // selection from being changed.
    for (std::size_t k = 0; k < units.size(); ++k)
        if (std::max(std::abs(offsets[k].x()), std::abs(offsets[k].y())) > 0.0001)
            moving.push_back(k);
    if (moving.empty())
        return 0;
    // Recorded once and before the first replacement, so that the state before all the moves is
    // the one kept.
    doc.recordUndo();
    int moved = 0;
    for (std::size_t k : moving)
        for (std::size_t i : units[k].members) {
            doc.replaceAnnotation(i,
                                  AnnotationTransform::offset(doc.annotations()[i], offsets[k].x(),
                                                              offsets[k].y(), true));
            ++moved;
        }
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
    return moved;
}

// Names are compared with case. "center" is the horizontal centre and "middle" the vertical one;
// an unknown name gives nothing.
std::optional<Mode> modeFromString(const QString &name) {
    static const std::vector<std::pair<Mode, std::vector<const char *>>> names = {
        {Mode::left, {"left"}},
        {Mode::centerX, {"centerX", "center", "hcenter"}},
        {Mode::right, {"right"}},
        {Mode::top, {"top"}},
        {Mode::centerY, {"middleY", "centerY", "middle", "vcenter"}},
        {Mode::bottom, {"bottom"}},
        {Mode::distributeH, {"distributeX", "distributeH", "hdistribute"}},
        {Mode::distributeV, {"distributeY", "distributeV", "vdistribute"}},
    };
    for (const auto &[mode, accepted] : names)
        for (const char *n : accepted)
            if (name == QLatin1String(n))
                return mode;
    return std::nullopt;
}

namespace {

// Works on the given indices, or on the selection when there are none, and does not change the
// selection. Returns -1 with fewer than two usable texts, and otherwise the number moved, which is
// 0 when the baselines already agree. Groups are not considered.
int alignBaselines(CanvasDocument &doc, const std::vector<std::int64_t> &indices) {
    const std::vector<Annotation> &all = doc.annotations();
    std::vector<std::size_t> texts;
    const auto consider = [&](std::int64_t i) {
        if (i < 0 || std::size_t(i) >= all.size())
            return;
        const Annotation &a = all[std::size_t(i)];
        // Only unlocked, horizontal, unrotated text that follows no path has a single level
        // baseline to compare.
        if (!a.locked && a.tool == Tool::text && !a.vertical && a.textPathMode == 0 &&
            a.rotation == 0)
            texts.push_back(std::size_t(i));
    };
    if (!indices.empty())
        for (std::int64_t i : indices)
            consider(i);
    else
        for (std::int64_t i : doc.selection())
            consider(i);
    if (texts.size() < 2)
        return -1;
    // The baseline lies one ascent below the start point; the font's own ascent serves when the
    // metrics give none.
    const auto baseline = [&](std::size_t i) {
        const TextMetrics m = TextLayout::computeTextMetrics(all[i]);
        return all[i].start.y() + (m.ascent > 0 ? m.ascent : QFontMetricsF(m.font).ascent());
    };
    // The text with the largest font stays put and the others move to it. Among equal sizes the
    // first wins.
    std::size_t reference = texts.front();
    for (std::size_t i : texts)
        if (all[i].fontSize > all[reference].fontSize)
            reference = i;
    const double target = baseline(reference);
    doc.recordUndo();
    int moved = 0;
    for (std::size_t i : texts) {
        if (i == reference)
            continue;
        // A reference at y 100 with ascent 20 has its baseline at 120; a text at 105 with ascent
        // 10 has 115 and moves down by 5.
        const double d = target - baseline(i);
        if (std::abs(d) <= 0.01)
            continue;
        Annotation a = doc.annotations()[i];
        // Both points move by the same amount, which keeps the distance between them.
        a.start.ry() += d;
        a.end.ry() += d;
        doc.replaceAnnotation(i, std::move(a));
        ++moved;
    }
    return moved;
}

} // namespace

int debugAlign(CanvasDocument &doc, const QString &mode, const std::vector<std::int64_t> &indices,
               const QString &relativeTo) {
    // Handled first because modeFromString does not know this name. `relativeTo` has no effect on
    // it.
    if (mode == QLatin1String("baseline"))
        return alignBaselines(doc, indices);
    const std::optional<Mode> m = modeFromString(mode);
    if (!m)
        return -1;
    // The indices become the document's selection and remain so afterwards. Those out of range are
    // dropped, so a list of only such indices clears the selection; an empty list leaves it as it
    // is.
    if (!indices.empty()) {
        std::set<std::int64_t> chosen;
        for (std::int64_t i : indices)
            if (i >= 0 && std::size_t(i) < doc.annotations().size())
                chosen.insert(i);
        doc.setSelection(std::move(chosen));
    }
    // Any `relativeTo` other than "canvas" leaves the reference unset, so the units are aligned
    // among themselves.
    std::optional<QRectF> reference;
    if (relativeTo == QLatin1String("canvas"))
        reference = QRectF(QPointF(0, 0), doc.image().pointSize);
    return align(doc, *m, reference);
}

} // namespace pictavo::Alignment
