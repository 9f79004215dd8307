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

} // namespace

std::optional<std::vector<Area>>
between(const SharedAnnotations &before, const SharedAnnotations &after, PaintReachCache &reaches) {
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
            if (a.maskUID != 0 || a.clipMaskUID != 0 || repaintDamageShowsElsewhere(a))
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
