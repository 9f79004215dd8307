#pragma once

#include "document/Annotation.h"

#include <QPointF>
#include <QRectF>

namespace pictavo {

class HitTester;
class PointerController;

// Text under the pointer: a double click opens a text or callout for editing in place (or an
// image or video object in the smart-object editor); the text tool's drag asks the in-place
// editor for a new text box, and a new callout opens its text entry.
class TextGesture {
public:
    explicit TextGesture(PointerController &pointer) : p_(pointer) {}

    // The double click at `p`; false when it goes on as a single press.
    bool openOnDoubleClick(const HitTester &hits, QPointF p, bool skipVideoClips);
    // The text tool's drag over `box` is released.
    void askForEntry(const QRectF &box);
    // The text tool's click at `point`: the new text's own size.
    void askForEntryAt(QPointF point);
    // A callout was just added at `index`.
    void openCalloutEntry(std::size_t index);
    // The text a new text box starts from (PointerController::defaultTextSpec).
    static Annotation defaultSpec(const PointerController &pointer);

private:
    PointerController &p_;
};

} // namespace pictavo
