#pragma once

#include "document/payload/CapturedImage.h"

#include <optional>

namespace pictavo {

// What an editor opens for a capture: the capture itself, or, when it carries an editable
// document whose base image decodes, that base image with the document to restore onto it.
struct DocumentOpening {
    CapturedImage base;
    std::optional<EditablePayload> payload; // absent: default framing, no annotations
    bool isBlankCanvas = false;             // also written into base.isBlankCanvas

    // A document whose base image does not decode is dropped: the capture's own pixels are
    // shown. Blank when the capture or the kept document says so. The base keeps the capture's
    // source file.
    static DocumentOpening choose(const CapturedImage &capture);
};

} // namespace pictavo
