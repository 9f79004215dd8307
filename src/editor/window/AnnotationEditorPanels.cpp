// The side panels of an editor window and the operations of its terminal sessions, history
// sidebar and document switching that the editor answers for its callers.
#include "editor/window/AnnotationEditor.h"

#include "canvas/CanvasView.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/sidebars/DocumentSwitch.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/terminal/EditorTerminal.h"
#include "editor/terminal/PVTermView.h"
#include "editor/terminal/TerminalPane.h"
#include "editor/window/EditorToolPills.h"
#include "editor/wiring/SidePanels.h"
#include "foundation/Settings.h"
#include "kit/controls/EditorButtons.h"
#include "kit/shell/EditorShellView.h"
#include "platform/Defaults.h"

#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace pictavo {

// Packs the editor's answers into one Hooks value for SidePanels and routes the shell's panel
// choices to choosePanel. The hooks may run at any later time, so those that use the editor hold
// it by QPointer and do nothing, or answer false, once it is gone. shell_ must exist before this
// call.
void AnnotationEditor::buildSidePanels(QWidget *terminalHost) {
    const QPointer<AnnotationEditor> self(this);
    const QPointer<QWidget> host(terminalHost);
    // Looked up again on each use, so a pane added to the host later is still found; null when the
    // host is gone or has no pane yet.
    auto pane = [host]() -> TerminalPane * {
        return host ? host->findChild<TerminalPane *>() : nullptr;
    };
    SidePanels::Hooks h;
    h.applyFit = [self] {
        if (self)
            self->applyFit();
    };
    h.showExpanded = [self](bool expanded) {
        if (self && self->inspectorToggle_)
            self->inspectorToggle_->setToggleActive(expanded);
    };
    h.focusCanvas = [self] {
        if (self && self->canvas_)
            self->canvas_->setFocus(Qt::OtherFocusReason);
    };
    h.focusHistory = [self] {
        return self && self->wiringHooks_.focusHistory && self->wiringHooks_.focusHistory();
    };
    h.focusTerminal = [pane] {
        TerminalPane *p = pane();
        // False tells the caller that the focus did not move, as when the host has no pane or the
        // pane has no terminal view.
        if (!p || !p->window() || !p->terminalView())
            return false;
        p->terminalView()->setFocus(Qt::OtherFocusReason);
        return true;
    };
    // The open panel shows the session of this window's document (made on first opening).
    h.mountTerminal = [self] {
        if (self)
            self->terminal_->panelOpened();
    };
    h.terminalClosed = [self] {
        if (self)
            self->pills_->setActive(self->state_.tools.currentTool);
    };
    // Read on each call, so a changed setting counts at once. The shell gets a plain value below,
    // which restorePanelState brings up to date.
    h.terminalAllowed = [] { return Settings::shared().controlServerEnabled(); };
    h.enterCanvasPanel = [self] {
        if (!self || !self->canvas_)
            return;
        // An open text field is committed while its tool and selection are still in place, before
        // both change below. The callback may be unset.
        if (self->canvas_->document().commitTextField)
            self->canvas_->document().commitTextField();
        // The canvas takes the tool too: the inspector decides from the canvas's tool.
        self->switchCanvasTool(Tool::select);
        self->setActiveTool(Tool::select);
        self->canvas_->deselectAll();
    };
    h.enterAnnotationPanel = [self] {
        if (!self || !self->canvas_)
            return;
        const Tool t = self->state_.tools.currentTool;
        // Select or crop with nothing selected becomes the arrow tool. With an object selected, or
        // with a tool such as the arrow already chosen, nothing changes.
        if (self->canvas_->document().selection().empty() &&
            (t == Tool::select || t == Tool::crop)) {
            self->switchCanvasTool(Tool::arrow);
            self->setActiveTool(Tool::arrow);
        }
    };
    h.updateInspectorMode = [self] {
        if (self && self->modeController_)
            self->modeController_->updateInspectorMode();
    };
    // The hooks are moved away here, so each one has to be set above this line.
    panels_ = new SidePanels(*shell_, state_.window, Defaults::standard(), std::move(h));
    shell_->setTerminalAvailable(Settings::shared().controlServerEnabled());
    // Goes through choosePanel and not straight to panels_, because the terminal panel takes a
    // route of its own.
    shell_->onPanel = [self](EditorPanel panel) {
        if (self)
            self->choosePanel(panel);
    };
}


void AnnotationEditor::applyPanelState(bool save) {
    panels_->apply(save);
}

void AnnotationEditor::restorePanelState() {
    // Refreshed before the restore, so the panels come back under the present setting and not the
    // one read when they were built.
    shell_->setTerminalAvailable(Settings::shared().controlServerEnabled());
    panels_->restore();
}

// The terminal goes through the document's sessions (another window may show it); the other
// panels through the side panels.
void AnnotationEditor::choosePanel(EditorPanel panel) {
    // The terminal works as a toggle: choosing it while terminalOpen is true asks for it to close.
    if (panel == EditorPanel::terminal)
        setTerminalOpen(!state_.window.terminalOpen);
    else
        panels_->choose(panel);
}

void AnnotationEditor::requestSwitch(const std::filesystem::path &url) {
    documentSwitch_->requestSwitch(url);
}

void AnnotationEditor::setTerminalOpen(bool open) {
    terminal_->setOpen(open);
}

void AnnotationEditor::syncTerminalPane() {
    terminal_->sync();
}

nlohmann::json AnnotationEditor::debugTerminalInfo() {
    return terminal_->debugInfo();
}

bool AnnotationEditor::debugUISwitchHistory(int index) {
    return documentSwitch_->debugUISwitch(index);
}

bool AnnotationEditor::debugSwitchHistory(int index) {
    return documentSwitch_->debugSwitch(index);
}

bool AnnotationEditor::debugOpenHere(std::optional<CapturedImage> capture,
                                     const std::filesystem::path &url) {
    // An HTML object's nested editor hands its work to the parent object before its content
    // goes.
    applyHtmlNested(false);
    // Whether an HTML tie took the work makes no difference here: the switch goes on either way,
    // unlike in debugPrepareLeaveContent.
    return documentSwitch_->debugOpenHere(std::move(capture), url);
}

// Leaves by one of two routes. With an HTML tie that has an apply hook, handing the work to the
// parent is the whole step; any other editor is prepared by the document switch.
void AnnotationEditor::debugPrepareLeaveContent() {
    if (applyHtmlNested(false))
        return;
    documentSwitch_->debugPrepareLeave();
}

} // namespace pictavo
