#pragma once

#include <QByteArray>
#include <cstdint>

namespace pictavo {

class CanvasDocument;

// Writes the result of a nested image editor back into the smart object at `index`: the
// flattened picture and the editable document it came from, as one undo step. A framed object
// keeps the new flat picture as its unframed original and shows it framed afresh (the flat
// picture stays when the frame cannot be drawn). The rectangle follows the new aspect. False
// (nothing changed, no undo step) for an index out of range.
bool updateSmartObject(CanvasDocument &doc, std::int64_t index, const QByteArray &flatPNG,
                       const QByteArray &payload);

} // namespace pictavo
