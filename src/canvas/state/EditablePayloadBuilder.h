#pragma once

#include "document/payload/EditablePayload.h"

namespace pictavo {

class CanvasDocument;

// The editable record of what a canvas shows: the base image as PNG, the annotations, every
// framing field and the counter numbering. Saves, drafts and the capture-level undo all store
// it. Three framing fields are written only when they differ from their neutral value (corner
// style 1, a neutral colour adjustment, a halftone that is off); the draft flag is always false
// (a draft's writer sets it). It reads the document only and cannot fail: a base image that
// cannot be encoded gives an empty `baseImagePNG`, which the editable save refuses.
namespace EditablePayloadBuilder {

EditablePayload build(const CanvasDocument &doc);

} // namespace EditablePayloadBuilder
} // namespace pictavo
