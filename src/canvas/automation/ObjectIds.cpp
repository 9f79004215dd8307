/*
 * Hands out ids lazily and finds annotations by them, first giving an annotation its own identity
 * box where it has none or shares an earlier one.
 */
#include "canvas/automation/ObjectIds.h"

#include "canvas/state/CanvasDocument.h"

namespace pictavo {

std::int64_t ObjectIds::debugUID(std::int64_t index) {
    const auto &list = doc_.annotations();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return 0;
    const auto at = static_cast<std::size_t>(index);
    // This must come before the id is read, or a copy would report its original's id. The list is
    // then read again, because the entry may have been replaced.
    ensureOwnIdentity(doc_, at);
    MCPIdentity &identity = *doc_.annotations()[at].mcpIdentity;
    if (identity.uid == 0)
        identity.uid = nextMCPUID_++;
    return identity.uid;
}

void ObjectIds::ensureOwnIdentity(CanvasDocument &document, std::size_t index) {
    const auto &list = document.annotations();
    const MCPIdentity *box = list[index].mcpIdentity.get();
    bool shared = box == nullptr;
    // Boxes are compared by address, not by id.
    for (std::size_t i = 0; i < index && !shared; ++i)
        shared = list[i].mcpIdentity.get() == box;
    if (!shared)
        return;
    Annotation fresh = list[index];
    fresh.mcpIdentity = std::make_shared<MCPIdentity>();
    document.replaceAnnotation(index, std::move(fresh));
}

std::optional<std::int64_t> ObjectIds::debugIndex(std::int64_t uid) const {
    // 0 marks a box without an id and must not match.
    if (uid <= 0)
        return std::nullopt;
    const auto &list = doc_.annotations();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].mcpIdentity && list[i].mcpIdentity->uid == uid)
            return static_cast<std::int64_t>(i);
    return std::nullopt;
}

} // namespace pictavo
