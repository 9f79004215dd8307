#include "canvas/interaction/text/CounterGroupStyle.h"

#include "canvas/state/CanvasDocument.h"
#include "canvas/style/PresetStyle.h"
#include "document/Annotation.h"

namespace pictavo::CounterGroupStyle {

bool sync(std::vector<Annotation> &list, const Annotation &representative) {
    if (representative.tool != Tool::counter)
        return false;
    // A copy: the representative may be an entry of the list itself.
    const Annotation look = representative;
    bool changed = false;
    for (Annotation &a : list) {
        if (a.tool != Tool::counter || a.counterGroup != look.counterGroup)
            continue;
        Annotation next = a;
        PresetStyle::copyPresetStyle(look, next);
        next.counterScale = a.counterScale; // each counter keeps its own size
        if (!(next == a)) {
            a = std::move(next);
            changed = true;
        }
    }
    return changed;
}

void sync(CanvasDocument &document, const Annotation &representative) {
    std::vector<Annotation> list = document.annotations();
    if (sync(list, representative))
        document.setAnnotations(std::move(list));
}

} // namespace pictavo::CounterGroupStyle
