#pragma once

#include "document/Annotation.h"
#include "document/payload/FramingState.h"
#include "document/payload/SharedAnnotations.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

// One entry of the canvas's undo and redo stacks: the document as it was, and the editor's
// video state as opaque bytes (VideoExternalState) when the editor supplied it.
struct EditSnapshot {
    SharedAnnotations annotations; // shares the annotations that later snapshots left alone
    FramingState framing;
    std::vector<std::int64_t> counterStarts{1, 1, 1};
    bool counterPosOrder = false;
    std::set<std::int64_t> selection;
    std::optional<QByteArray> external;
    // The annotations' heavy byte payloads (shallow copies), gathered when the snapshot is taken
    // so that the undo stack's memory measure need not walk every annotation of every snapshot;
    // nullopt when not gathered. Derived from `annotations`, so not compared.
    std::optional<std::vector<QByteArray>> heavyPayloads;

    // Equal content: the selection is not compared, so a change of the selection alone counts
    // as no change and its undo entry is dropped.
    bool operator==(const EditSnapshot &other) const;
};

} // namespace pictavo
