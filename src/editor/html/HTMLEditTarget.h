#pragma once

#include "document/MCPIdentity.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace pictavo {

class CanvasDocument;

// The object an HTML editor works on, found again by its identity after the document changed
// meanwhile (an edit, an undo, a deletion): never by a remembered index.
class HTMLEditTarget {
public:
    HTMLEditTarget() = default;
    // Object `index` of `doc`, given an identity of its own first when it shares one with an
    // earlier annotation (a copy), so that the two are never taken for each other. An empty
    // target for an index out of range.
    static HTMLEditTarget of(CanvasDocument &doc, std::size_t index);

    // The current index of the object, or nothing when it is no longer in the document.
    std::optional<std::size_t> find(const CanvasDocument &doc) const;

private:
    std::weak_ptr<MCPIdentity> identity_;
};

} // namespace pictavo
