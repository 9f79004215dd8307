#include "canvas/interaction/text/CounterGroupStyle.h"

#include "canvas/state/CanvasDocument.h"
#include "canvas/style/PresetStyle.h"
#include "document/Annotation.h"

namespace pictavo::CounterGroupStyle {

namespace {

// The counter `member` in the look of `look`, keeping everything but the style.
Annotation styledLike(const Annotation &member, const Annotation &look) {
    Annotation next = member;
    PresetStyle::copyPresetStyle(look, next);
    next.counterScale = member.counterScale; // each counter keeps its own size
    return next;
}

bool inGroup(const Annotation &a, const Annotation &look) {
    return a.tool == Tool::counter && a.counterGroup == look.counterGroup;
}

} // namespace

bool sync(std::vector<Annotation> &list, const Annotation &representative) {
    if (representative.tool != Tool::counter)
        return false;
    // A copy: the representative may be an entry of the list itself.
    const Annotation look = representative;
    bool changed = false;
    for (Annotation &a : list) {
        if (!inGroup(a, look))
            continue;
        Annotation next = styledLike(a, look);
        if (!(next == a)) {
            a = std::move(next);
            changed = true;
        }
    }
    return changed;
}

void sync(CanvasDocument &document, const Annotation &representative) {
    if (representative.tool != Tool::counter)
        return;
    const Annotation look = representative;
    // Each member that changes is stored on its own: a large document is not copied for a
    // group of a few counters.
    for (std::size_t i = 0; i < document.annotations().size(); ++i) {
        const Annotation &a = document.annotations()[i];
        if (!inGroup(a, look))
            continue;
        Annotation next = styledLike(a, look);
        if (!(next == a))
            document.replaceAnnotation(i, std::move(next));
    }
}

} // namespace pictavo::CounterGroupStyle
