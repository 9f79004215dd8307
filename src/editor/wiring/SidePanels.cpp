/*
 * Carries changes of the side panel's state to the shell, the defaults and the editor's hooks. The
 * choose, set and toggle methods alter window_.panelState and then go through apply, which pushes
 * the state out; focus hooks run after it. restore loads the saved state through the same path
 * without writing it back. The terminal's resize grip is created when the terminal first opens and
 * then follows the panel's geometry through an event filter.
 */
#include "editor/wiring/SidePanels.h"

#include "editor/state/EditorState.h"
#include "editor/wiring/PanelRules.h"
#include "kit/pills/PanelResizeGrip.h"
#include "kit/shell/EditorShellView.h"
#include "platform/Defaults.h"

#include <QEvent>
#include <algorithm>

namespace pictavo {

namespace {
template <typename F> void callIfSet(const F &f) {
    if (f)
        f();
}
} // namespace

SidePanels::SidePanels(EditorShellView &shell, EditorWindowState &window, Defaults &defaults,
                       Hooks hooks)
    : QObject(&shell), shell_(shell), window_(window), defaults_(defaults),
      hooks_(std::move(hooks)) {}

const EditorPanelState &SidePanels::state() const {
    return window_.panelState;
}

PanelResizeGrip *SidePanels::grip() const {
    return grip_;
}

bool SidePanels::terminalOpen() const {
    return window_.terminalOpen;
}

void SidePanels::restore() {
    window_.panelState = PanelRules::restore(defaults_);
    // A missing width counts as 0, so it becomes the 296 minimum, as does a smaller saved one.
    shell_.setPreferredTerminalWidth(std::max(
        defaults_.number(PanelRules::terminalWidthKey).value_or(0), PanelRules::minTerminalWidth));
    apply(false);
}

void SidePanels::apply(bool save) {
    const EditorPanelState &st = window_.panelState;
    // Read before terminalOpen is overwritten: terminalClosed below must run only on the change
    // from open to closed.
    const bool wasTerminal = window_.terminalOpen;
    window_.terminalOpen = st.expanded && st.selected == EditorPanel::terminal;
    shell_.state = st;
    shell_.updatePanel();
    if (hooks_.showExpanded)
        hooks_.showExpanded(st.expanded);
    if (save)
        PanelRules::save(defaults_, st);
    if (window_.terminalOpen) {
        ensureGrip();
        // Runs on every apply while the terminal is open, not just on the first, so the hook has
        // to cope with repeated calls.
        callIfSet(hooks_.mountTerminal);
    }
    if (grip_) {
        grip_->setVisible(window_.terminalOpen);
        placeGrip();
    }
    if (wasTerminal && !window_.terminalOpen)
        callIfSet(hooks_.terminalClosed);
    // Comes last, once the shell has taken the new panel state.
    callIfSet(hooks_.applyFit);
}

void SidePanels::choose(EditorPanel panel) {
    EditorPanelState &st = window_.panelState;
    switch (panel) {
    case EditorPanel::canvas:
        // This hook runs before the panel changes, while enterAnnotationPanel runs after it. In
        // both cases updateInspectorMode follows apply and so sees the new state.
        callIfSet(hooks_.enterCanvasPanel);
        st.select(EditorPanel::canvas);
        apply(true);
        callIfSet(hooks_.updateInspectorMode);
        callIfSet(hooks_.focusCanvas);
        break;
    case EditorPanel::annotation:
        st.select(EditorPanel::annotation);
        apply(true);
        callIfSet(hooks_.enterAnnotationPanel);
        callIfSet(hooks_.updateInspectorMode);
        callIfSet(hooks_.focusCanvas);
        break;
    // History and terminal toggle: a click while the panel is open closes it.
    case EditorPanel::history:
        toggleSidebar();
        break;
    case EditorPanel::terminal:
        toggleTerminal();
        break;
    }
}

void SidePanels::setSidebarOpen(bool open, bool save) {
    EditorPanelState &st = window_.panelState;
    if (open) {
        st.select(EditorPanel::history);
        apply(save);
        if (hooks_.focusHistory)
            hooks_.focusHistory();
        return;
    }
    // Closing the history goes back to the last editing panel; it does not collapse the side.
    if (st.selected == EditorPanel::history)
        st.returnToEditing();
    apply(save);
    callIfSet(hooks_.focusCanvas);
}

void SidePanels::setInspectorOpen(bool open, bool save) {
    // Only the expanded flag changes, so reopening shows the panel that was selected before. If
    // that is the terminal, it takes the focus in place of the canvas.
    window_.panelState.expanded = open;
    apply(save);
    if (open && window_.terminalOpen) {
        if (hooks_.focusTerminal)
            hooks_.focusTerminal();
        return;
    }
    callIfSet(hooks_.focusCanvas);
}

void SidePanels::setTerminalOpen(bool open) {
    EditorPanelState &st = window_.panelState;
    if (open) {
        // A refusal leaves the state, the defaults and the focus untouched; an empty hook allows
        // the terminal.
        if (hooks_.terminalAllowed && !hooks_.terminalAllowed())
            return;
        st.select(EditorPanel::terminal);
        apply(true);
        if (hooks_.focusTerminal)
            hooks_.focusTerminal();
        return;
    }
    st.returnToEditing();
    apply(true);
    callIfSet(hooks_.focusCanvas);
}

void SidePanels::toggleSidebar() {
    const EditorPanelState &st = window_.panelState;
    // A history that is selected but collapsed counts as closed, so the toggle opens it.
    setSidebarOpen(!(st.expanded && st.selected == EditorPanel::history), true);
}

void SidePanels::toggleInspector() {
    setInspectorOpen(!window_.panelState.expanded, true);
}

void SidePanels::toggleTerminal() {
    const EditorPanelState &st = window_.panelState;
    setTerminalOpen(!(st.expanded && st.selected == EditorPanel::terminal));
}

void SidePanels::returnToEditing(bool unlessEditing) {
    const EditorPanelState &st = window_.panelState;
    // With an editing panel open, nothing is applied or saved. A collapsed side does not count as
    // open and goes on to the code below.
    if (unlessEditing && st.expanded && isEditing(st.selected))
        return;
    window_.panelState.returnToEditing();
    apply(true);
}

void SidePanels::dragGrip(double dx) {
    // dx is added to the panel's present width, not to its width at the start of the drag.
    const double width = PanelRules::terminalWidthAfterDrag(shell_.panelHost()->width(), dx,
                                                            shell_.width());
    shell_.setPreferredTerminalWidth(width);
    // Placed after the new width is set, since the grip reads the panel's geometry; if the layout
    // changes later, the event filter places it again.
    placeGrip();
    callIfSet(hooks_.applyFit);
    defaults_.setDouble(PanelRules::terminalWidthKey, width);
}

void SidePanels::ensureGrip() {
    if (grip_)
        return;
    // The shell is the grip's parent and deletes it, so grip_ is a QPointer that then reads null.
    grip_ = new PanelResizeGrip(&shell_);
    grip_->onDrag = [self = QPointer(this)](double dx) {
        if (self)
            self->dragGrip(dx);
    };
    shell_.panelHost()->installEventFilter(this);
    placeGrip();
}

void SidePanels::placeGrip() {
    if (!grip_)
        return;
    // 8 points wide, centred on the panel's trailing edge, as tall as the panel.
    const QRect host = shell_.panelHost()->geometry();
    // For a panel at x 60 and 300 wide the grip runs from x 356 to 364, half of it beyond the
    // panel; raise keeps it above the shell's other children.
    grip_->setGeometry(host.x() + host.width() - 4, host.y(), 8, host.height());
    grip_->raise();
}

bool SidePanels::eventFilter(QObject *watched, QEvent *event) {
    if (grip_ && watched == shell_.panelHost() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeGrip();
    // The event is only observed, so the panel still handles its own resize or move.
    return QObject::eventFilter(watched, event);
}

} // namespace pictavo
