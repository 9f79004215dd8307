#include "canvas/CanvasView.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/terminal/PVTermView.h"
#include "editor/terminal/TerminalPane.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorButtons.h"
#include "editor/window/EditorToolPills.h"
#include "editor/wiring/SidePanels.h"
#include "foundation/Settings.h"
#include "kit/shell/EditorShellView.h"
#include "platform/Defaults.h"

#include <QVBoxLayout>

namespace pictavo {

void AnnotationEditor::buildSidePanels(QWidget *terminalHost) {
    const QPointer<AnnotationEditor> self(this);
    const QPointer<QWidget> host(terminalHost);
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
        if (!p || !p->window() || !p->terminalView())
            return false;
        p->terminalView()->setFocus(Qt::OtherFocusReason);
        return true;
    };
    // The pane is made the first time the panel opens and then kept with its session.
    h.mountTerminal = [self, host, pane] {
        if (!self || !host || pane())
            return;
        auto *layout = host->layout() ? host->layout() : new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *p = new TerminalPane(host);
        p->registryKey = self->terminalContentKey();
        layout->addWidget(p);
    };
    h.terminalClosed = [self] {
        if (self)
            self->pills_->setActive(self->state_.tools.currentTool);
    };
    h.terminalAllowed = [] { return Settings::shared().controlServerEnabled(); };
    h.enterCanvasPanel = [self] {
        if (!self || !self->canvas_)
            return;
        if (self->canvas_->document().commitTextField)
            self->canvas_->document().commitTextField();
        self->setActiveTool(Tool::select);
        self->canvas_->deselectAll();
    };
    h.enterAnnotationPanel = [self] {
        if (!self || !self->canvas_)
            return;
        const Tool t = self->state_.tools.currentTool;
        if (self->canvas_->document().selection().empty() && (t == Tool::select || t == Tool::crop))
            self->setActiveTool(Tool::arrow);
    };
    h.updateInspectorMode = [self] {
        if (self && self->modeController_)
            self->modeController_->updateInspectorMode();
    };
    panels_ = new SidePanels(*shell_, state_.window, Defaults::standard(), std::move(h));
    shell_->setTerminalAvailable(Settings::shared().controlServerEnabled());
    shell_->onPanel = [self](EditorPanel panel) {
        if (self)
            self->panels_->choose(panel);
    };
    panels_->restore();
}

} // namespace pictavo
