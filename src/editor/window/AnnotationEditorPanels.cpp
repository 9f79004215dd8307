// The side panels of an editor window and the operations of its terminal sessions, history
// sidebar and document switching that the editor answers for its callers.
#include "editor/window/AnnotationEditor.h"

#include "canvas/CanvasView.h"
#include "editor/sidebars/DocumentSwitch.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/window/EditorButtons.h"
#include "editor/window/EditorPanelRestore.h"
#include "editor/window/EditorTerminal.h"
#include "foundation/Settings.h"
#include "kit/shell/EditorShellView.h"
#include "platform/Defaults.h"

#include <nlohmann/json.hpp>

namespace pictavo {

void AnnotationEditor::applyPanelState(bool save) {
    const EditorPanelState &panel = state_.window.panelState;
    state_.window.terminalOpen = panel.selected == EditorPanel::terminal && panel.expanded;
    shell_->state = panel;
    shell_->updatePanel();
    if (inspectorToggle_)
        inspectorToggle_->setToggleActive(panel.expanded);
    if (state_.window.terminalOpen)
        terminal_->panelOpened();
    if (save)
        EditorPanelRestore::save(Defaults::standard(), panel);
}

void AnnotationEditor::restorePanelState() {
    const Settings &settings = Settings::shared();
    const EditorPanelRestore restored =
        EditorPanelRestore::read(Defaults::standard(), settings.editorInspectorOpen());
    shell_->setTerminalAvailable(settings.controlServerEnabled());
    shell_->setPreferredTerminalWidth(restored.preferredTerminalWidth);
    state_.window.panelState = restored.state;
    applyPanelState(false);
}

void AnnotationEditor::choosePanel(EditorPanel panel) {
    EditorPanelState &state = state_.window.panelState;
    switch (panel) {
    case EditorPanel::canvas:
        if (canvas_->document().commitTextField)
            canvas_->document().commitTextField();
        setActiveTool(Tool::select);
        canvas_->deselectAll();
        state.select(panel);
        applyPanelState(true);
        return;
    case EditorPanel::annotation:
        state.select(panel);
        applyPanelState(true);
        if (canvas_->document().selection().empty() &&
            (state_.tools.currentTool == Tool::select || state_.tools.currentTool == Tool::crop))
            setActiveTool(Tool::arrow);
        return;
    case EditorPanel::history:
        if (state.selected == EditorPanel::history && state.expanded)
            state.returnToEditing();
        else
            state.select(panel);
        applyPanelState(true);
        return;
    case EditorPanel::terminal:
        setTerminalOpen(!state_.window.terminalOpen);
        return;
    }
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
    return documentSwitch_->debugOpenHere(std::move(capture), url);
}

void AnnotationEditor::debugPrepareLeaveContent() {
    documentSwitch_->debugPrepareLeave();
}

} // namespace pictavo
