#pragma once

#include <QPointF>
#include <QString>
#include <cstdint>

namespace pictavo {

class CanvasView;

// Drive the in-canvas text editor as a user would, through the same entries as the text tool's
// click and a double click: the editor opens, takes the text, and commits as ordinary typing.
namespace TextDrivers {

// Opens a new text entry at document point `at` holding `text`, caret at the end.
void debugBeginNewText(CanvasView &view, QPointF at, const QString &text);
// The same, committed at once: the count minus one (the new text's index when one was made).
std::int64_t debugTypeNewText(CanvasView &view, QPointF at, const QString &text);
// Commits whatever text is being edited.
void debugCommit(CanvasView &view);
// Opens an existing text in place, as a double click does: it stays in the list (hidden while
// edited), so saving or exporting meanwhile keeps it and the commit keeps its layer. False for
// a bad index or an annotation that is not a text.
bool debugBeginEdit(CanvasView &view, std::int64_t index);
// Drags a wrap handle of the text being edited to document point `to`, as the mouse does:
// handle 6 when `side` is 6, else handle 7. Nothing when no text is being typed in place.
void debugEditWrap(CanvasView &view, std::int64_t side, QPointF to);

} // namespace TextDrivers
} // namespace pictavo
