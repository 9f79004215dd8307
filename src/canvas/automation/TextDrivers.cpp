/*
 * Drives the in-canvas editor through its editing session. Opening a text, new or existing, first
 * commits the one being edited, so its typing is not left behind. A new text is begun, then
 * filled, then committed if asked, while a wrap drag goes through two hooks of the pointer
 * controller.
 */
#include "canvas/automation/TextDrivers.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/handles/HandleStep.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"

namespace pictavo::TextDrivers {

namespace {

// Puts `text` into the open editor as typing would.
void typeInto(CanvasView &view, const QString &text) {
    InCanvasTextEditor &editor = view.textEditor();
    // The session is set even when no widget exists.
    if (DecoTextView *v = editor.textView())
        v->setText(text);
    editor.session().setText(text);
    view.update();
}

} // namespace

void debugBeginNewText(CanvasView &view, QPointF at, const QString &text) {
    TextEditingSession &session = view.textEditor().session();
    session.commitTextField();
    session.beginNewTextAt(at, view.pointer().defaultTextSpec(), session.textSize);
    typeInto(view, text);
}

std::int64_t debugTypeNewText(CanvasView &view, QPointF at, const QString &text) {
    debugBeginNewText(view, at, text);
    debugCommit(view);
    // When the commit adds nothing, this is the index of the former last annotation, or -1 for an
    // empty list.
    return static_cast<std::int64_t>(view.document().annotations().size()) - 1;
}

void debugCommit(CanvasView &view) {
    view.textEditor().session().commitTextField();
    view.update();
}

bool debugBeginEdit(CanvasView &view, std::int64_t index) {
    const auto &list = view.document().annotations();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() ||
        list[static_cast<std::size_t>(index)].tool != Tool::text)
        return false;
    TextEditingSession &session = view.textEditor().session();
    session.commitTextField();
    const bool opened = session.beginTextEditing(static_cast<std::size_t>(index));
    view.update();
    return opened;
}

void debugEditWrap(CanvasView &view, std::int64_t side, QPointF to) {
    PointerController &pointer = view.pointer();
    // One hook supplies the draft and the other takes the new size, so the drag needs both.
    if (!pointer.editingDraft || !pointer.resizeEditor)
        return;
    const std::optional<Annotation> draft = pointer.editingDraft();
    if (!draft)
        return;
    if (const auto resize = HandleStep::dragEditHandle(*draft, side == 6 ? 6 : 7, to,
                                                       view.document().layout().contentScale))
        pointer.resizeEditor(*resize);
}

} // namespace pictavo::TextDrivers
