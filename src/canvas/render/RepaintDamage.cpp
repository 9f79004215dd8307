#include "canvas/render/RepaintDamage.h"

#include "canvas/render/PaintReach.h"
#include "document/Annotation.h"

#include <algorithm>

namespace pictavo::RepaintDamage {

namespace {

// Shows pixels of other places, or of what lies below, that any edit may have moved.
bool repaintDamageShowsElsewhere(const Annotation &a) {
    return a.tool == Tool::blur || a.tool == Tool::magnifier || a.smartInvert.mode != 0;
}

// Whether writing, adding or taking away `a` may change pixels beyond its own reach.
bool repaintDamageSpreads(const Annotation &a) {
    return a.maskUID != 0 || a.clipMaskUID != 0 || repaintDamageShowsElsewhere(a);
}

// The area of the one annotation `longer` holds beyond `shorter`, which holds the others as
// the same entries in the same order: an annotation added to one list or taken from it. Nothing
// when the lists differ otherwise, or when the annotation's coming or going changes more than
// its own pixels: another's number (a counter), another line's hops, a knockout group, a mask.
std::optional<std::vector<Area>> oneMoreOrLess(const SharedAnnotations &shorter,
                                               const SharedAnnotations &longer,
                                               PaintReachCache &reaches) {
    const auto &few = shorter.entries();
    const auto &more = longer.entries();
    std::size_t k = 0;
    while (k < few.size() && few[k] == more[k])
        ++k;
    for (std::size_t i = k; i < few.size(); ++i)
        if (few[i] != more[i + 1])
            return std::nullopt;
    for (const SharedAnnotations::Entry &e : more)
        if (repaintDamageSpreads(*e) || e->lineJump)
            return std::nullopt;
    const Annotation &a = *more[k];
    if (a.tool == Tool::counter || a.knockout)
        return std::nullopt;
    const std::optional<QRectF> &reach = reaches.of(more[k]);
    if (!reach)
        return std::nullopt;
    std::vector<Area> areas;
    if (!reach->isEmpty())
        areas.push_back({*reach, k});
    return areas;
}

} // namespace

std::optional<std::vector<Area>>
between(const SharedAnnotations &before, const SharedAnnotations &after, PaintReachCache &reaches) {
    if (before.size() + 1 == after.size())
        return oneMoreOrLess(before, after, reaches);
    if (after.size() + 1 == before.size())
        return oneMoreOrLess(after, before, reaches);
    if (before.size() != after.size())
        return std::nullopt;
    std::vector<Area> areas;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto &was = before.entries()[i];
        const auto &now = after.entries()[i];
        if (repaintDamageShowsElsewhere(*now))
            return std::nullopt;
        if (was == now)
            continue;
        for (const SharedAnnotations::Entry *e : {&was, &now}) {
            const Annotation &a = **e;
            if (repaintDamageSpreads(a))
                return std::nullopt;
            const std::optional<QRectF> &reach = reaches.of(*e);
            if (!reach)
                return std::nullopt;
            if (!reach->isEmpty())
                areas.push_back({*reach, i});
        }
    }
    return areas;
}

std::optional<std::vector<QRectF>> retimed(const std::vector<Annotation> &list, std::size_t index,
                                           const Annotation &before, double t, bool asStored) {
    if (index >= list.size())
        return std::nullopt;
    for (const Annotation &a : list)
        if (repaintDamageShowsElsewhere(a) || a.lineJump)
            return std::nullopt;
    std::vector<QRectF> areas;
    for (const Annotation *a : {&before, &list[index]}) {
        if (a->maskUID != 0 || a->clipMaskUID != 0 || a->tool == Tool::counter)
            return std::nullopt;
        const std::optional<QRectF> reach = PaintReach::of(asStored ? *a : a->animated(t));
        if (!reach)
            return std::nullopt;
        if (!reach->isEmpty())
            areas.push_back(*reach);
    }
    return areas;
}

} // namespace pictavo::RepaintDamage
