/*
 * Turns key presses into canvas actions in two stages: a snapshot of the current state goes to
 * KeyDecision, and the action it picks is carried out here. Plain keys take the path through
 * context and keyDown, command shortcuts the one through commandContext and perform. Both return
 * whether the key was consumed, so a false result leaves it to the caller. The space bar spans two
 * calls, with keyDown setting the pointer's spaceHeld and keyUp clearing it.
 */
#include "canvas/KeyCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/Arrangement.h"
#include "canvas/interaction/KeyDebugLog.h"
#include "canvas/interaction/SelectionCommands.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <charconv>
#include <cmath>

namespace pictavo::KeyCommands {

namespace {

const char *boolText(bool b) {
    return b ? "true" : "false";
}

bool textEntry(const QWidget *w) {
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
        qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    // A combo box takes typed text only while it is editable; a plain drop-down does not count as
    // text entry.
    const auto *combo = qobject_cast<const QComboBox *>(w);
    return combo && combo->isEditable();
}

// Starts at the widget itself and climbs its parents. A null focus widget skips the loop and gives
// false.
bool insideTerminal(const QWidget *w) {
    for (; w; w = w->parentWidget())
        if (w->property(terminalPaneProperty).toBool())
            return true;
    return false;
}

// An installed exitCropMode hook takes over leaving the crop entirely; cropMode is cleared
// directly only without one. The redraw follows either way.
void exitCrop(CanvasView &canvas) {
    PointerController &p = canvas.pointer();
    if (p.exitCropMode)
        p.exitCropMode();
    else
        p.cropMode.reset();
    canvas.refresh();
}

// Tries three meanings in a fixed order: history step, video frame step, nudge. The first that
// applies ends the call, so a nudge happens only when the other two were passed over.
void arrow(CanvasView &canvas, const KeyAction &a, const KeyContext &c) {
    KeyDebugLog::log("canvas.keyDown arrow code=" + std::to_string(a.code) +
                     " sel=" + indexList(c.selection) + " card=" + boolText(c.cardSelected) +
                     " video=" + boolText(c.videoMode));
    // A history handler that returns false has declined the key, and the arrow goes on to the next
    // meaning.
    if (a.historyStep && canvas.onHistoryNav && canvas.onHistoryNav(*a.historyStep)) {
        KeyDebugLog::log("canvas.keyDown → historyNav consumed");
        return;
    }
    // Unlike the history step, a frame step ends here even with no listener, so the arrow never
    // falls through to moving something.
    if (a.frameStep) {
        KeyDebugLog::log("canvas.keyDown → videoFrameStep (selection empty)");
        if (canvas.onVideoFrameStep)
            canvas.onVideoFrameStep(*a.frameStep);
        return;
    }
    KeyDebugLog::log("canvas.keyDown → nudge dx=" + decimal(a.dx) + " dy=" + decimal(a.dy) +
                     " card=" + boolText(c.cardSelected));
    if (c.cardSelected)
        canvas.nudgeCard(a.dx, a.dy);
    else
        canvas.moveSelection(a.dx, a.dy);
}

} // namespace

KeyPress press(const QKeyEvent &event) {
    return KeyPress{event.key(), event.modifiers(), event.isAutoRepeat(), event.text()};
}

// Copies the state the decision depends on, so the actions in keyDown can change the document
// without altering the context they were chosen from.
KeyContext context(CanvasView &canvas) {
    const CanvasDocument &doc = canvas.document();
    const CanvasViewState &view = canvas.viewState();
    KeyContext c;
    c.cropMode = canvas.pointer().cropMode.has_value();
    c.buildingLeader = view.buildingLeader.has_value();
    c.penPoints = view.penPoints.size();
    c.selection = doc.selection();
    c.cardSelected = doc.cardSelected();
    c.videoMode = doc.videoTime.has_value();
    c.spaceHeld = canvas.pointer().spaceHeld;
    return c;
}

ShortcutContext commandContext(CanvasView &canvas, const QWidget *focus) {
    const TextEditingSession &session = canvas.textEditor().session();
    ShortcutContext c;
    // Either the main text or a callout being edited counts as an open editor.
    c.inCanvasEditorOpen = session.mainOpen() || session.calloutOpen();
    c.textEntryFocused = textEntry(focus);
    c.terminalFocused = insideTerminal(focus);
    c.selectionEmpty = canvas.document().selection().empty();
    return c;
}

bool keyDown(CanvasView &canvas, const KeyPress &press) {
    const KeyContext c = context(canvas);
    const KeyAction a = KeyDecision::keyDown(press, c);
    PointerController &pointer = canvas.pointer();
    CanvasDocument &doc = canvas.document();
    using K = KeyAction::Kind;
    switch (a.kind) {
    case K::inherited:
        return false;
    case K::swallow:
        return true;
    case K::holdSpace:
        pointer.spaceHeld = true;
        // A pan already in progress has its own cursor, which must not be replaced by the open
        // hand.
        if (!pointer.panning())
            canvas.setCursor(Qt::OpenHandCursor);
        return true;
    case K::togglePlayback:
        if (canvas.onVideoTogglePlay)
            canvas.onVideoTogglePlay();
        return true;
    case K::exitCrop:
        exitCrop(canvas);
        return true;
    case K::finishLeader:
        pointer.paths().finishLeader();
        return true;
    case K::dropLeader:
        pointer.paths().cancelLeader();
        return true;
    case K::finishPen:
        pointer.paths().finishPen(a.flag);
        return true;
    case K::dropPen:
        pointer.paths().cancelPen();
        return true;
    case K::editText:
        // The result is that of beginTextEditing, so a refused edit leaves the key unconsumed.
        return canvas.textEditor().session().beginTextEditing(std::size_t(a.index));
    case K::cycle:
        if (SelectionCommands::cycleSelection(doc, pointer.tool, a.flag))
            canvas.refresh();
        return true;
    case K::deleteSelection:
        // In video mode the keyframe handler is asked first; the selected objects are deleted only
        // when it is absent or returns false.
        if (c.videoMode && canvas.onDeleteKeyframeShortcut && canvas.onDeleteKeyframeShortcut())
            return true;
        canvas.deleteSelection();
        return true;
    case K::clearSelection:
        // The card's selected flag is held apart from the set of selected annotations, so both
        // have to be cleared.
        doc.setSelection({});
        doc.setCardSelected(false);
        canvas.refresh();
        return true;
    case K::arrow:
        arrow(canvas, a, c);
        return true;
    case K::preset:
        if (canvas.onPresetIndex)
            canvas.onPresetIndex(int(a.index));
        return true;
    case K::tool:
        pointer.setTool(a.tool);
        if (pointer.onToolShortcut)
            pointer.onToolShortcut(a.tool);
        return true;
    }
    // Reached only by a kind that has no case above; such a key is treated as not handled.
    return false;
}

bool keyUp(CanvasView &canvas, const KeyPress &press) {
    if (press.key != Qt::Key_Space)
        return false;
    PointerController &pointer = canvas.pointer();
    // Holding a key can produce auto-repeat releases. They are consumed without ending the hold,
    // as is a release when no hold was recorded.
    if (press.autoRepeat || !pointer.spaceHeld)
        return true;
    pointer.spaceHeld = false;
    // Letting go of space during a drag leaves the panning cursor alone.
    if (!pointer.panning())
        canvas.setCursor(Qt::ArrowCursor);
    return true;
}

bool perform(CanvasView &canvas, const KeyPress &press, const ShortcutContext &context) {
    const CommandAction a = KeyDecision::command(press, context);
    CanvasDocument &doc = canvas.document();
    using C = CommandAction::Kind;
    // Redraws only when the edit did something, yet reports the shortcut as handled both ways, so
    // a grouping that changes nothing is still consumed.
    const auto changed = [&canvas](bool did) {
        if (did)
            canvas.refresh();
        return true;
    };
    switch (a.kind) {
    case C::declined:
        return false;
    case C::undo:
        canvas.undo();
        return true;
    case C::redo:
        canvas.redo();
        return true;
    case C::duplicate:
        canvas.duplicateSelection(12);
        return true;
    case C::toggleLock:
        return changed(SelectionCommands::toggleLockSelection(doc));
    case C::group:
        return changed(SelectionCommands::groupSelection(doc));
    case C::ungroup:
        return changed(SelectionCommands::ungroupSelection(doc));
    case C::selectAll:
        // The override may claim the shortcut by returning true; otherwise everything on the
        // canvas is selected.
        if (!(canvas.onSelectAllOverride && canvas.onSelectAllOverride()))
            canvas.selectAll();
        return true;
    case C::bringForward:
        return changed(Arrangement::reorderSelectionBlock(doc, Arrangement::ReorderOp::forward));
    case C::sendBackward:
        return changed(Arrangement::reorderSelectionBlock(doc, Arrangement::ReorderOp::backward));
    case C::zoom:
        if (canvas.onZoom)
            canvas.onZoom(a.zoom);
        return true;
    case C::copy:
        canvas.copy();
        return true;
    case C::cut:
        canvas.cut();
        return true;
    case C::paste:
        if (canvas.onPaste)
            canvas.onPaste();
        return true;
    case C::commandKey:
        // With no handler, or one that returns false, the shortcut counts as unhandled, unlike
        // zoom and paste, which are consumed even without a listener.
        return canvas.onCommandKey && canvas.onCommandKey(QString(QChar(a.key)), a.shift);
    }
    return false;
}

// A std::set iterates in ascending order, so the text does not depend on the order of selection.
// An empty set gives "[]".
std::string indexList(const std::set<std::int64_t> &indices) {
    std::string out = "[";
    for (auto it = indices.begin(); it != indices.end(); ++it) {
        if (it != indices.begin())
            out += ", ";
        out += std::to_string(*it);
    }
    return out + "]";
}

std::string decimal(double value) {
    char buf[64];
    // Whole numbers get one decimal, so -10 is written "-10.0". The 1e15 limit keeps the text far
    // shorter than the buffer; larger, fractional and non-finite values take the other route.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15) {
        const int n = std::snprintf(buf, sizeof buf, "%.1f", value);
        return std::string(buf, std::size_t(n));
    }
    // to_chars writes the shortest text that reads back as the same double, such as "0.25". It
    // adds no terminating zero, so the string must end at r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace pictavo::KeyCommands
