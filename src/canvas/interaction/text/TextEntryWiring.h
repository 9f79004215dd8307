#pragma once

namespace pictavo {

class CanvasDocument;
class PointerController;
class TextEditingSession;

// Connects the in-canvas text entry to the pointer and the document: the text tool's box, the
// double click, a new callout, the editing chrome, counter-group looks, and the commit that
// exports, undo and the pointer call before they look at the document.
void installTextEntry(PointerController &pointer, CanvasDocument &document,
                      TextEditingSession &session);

} // namespace pictavo
