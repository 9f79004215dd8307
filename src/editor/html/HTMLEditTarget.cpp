/*
 * Ties an editor to one annotation through a weakly held identity, which `of` takes from the
 * document's list and `find` compares by pointer with the current entries.
 */
#include "editor/html/HTMLEditTarget.h"

#include "canvas/automation/ObjectIds.h"
#include "canvas/state/CanvasDocument.h"

namespace pictavo {

HTMLEditTarget HTMLEditTarget::of(CanvasDocument &doc, std::size_t index) {
    HTMLEditTarget target;
    if (index >= doc.annotations().size())
        return target;
    ObjectIds::ensureOwnIdentity(doc, index);
    target.identity_ = doc.annotations()[index].mcpIdentity;
    return target;
}

std::optional<std::size_t> HTMLEditTarget::find(const CanvasDocument &doc) const {
    // Tested before the scan: a null identity would match an annotation whose own mcpIdentity is
    // null.
    const auto identity = identity_.lock();
    if (!identity)
        return std::nullopt;
    const auto &list = doc.annotations();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].mcpIdentity == identity)
            return i;
    return std::nullopt;
}

} // namespace pictavo
