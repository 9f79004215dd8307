#include "app/EditorCommandHost.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/TerminalSessions.h"

namespace pictavo {

class EditorCommandHost::Adapter : public CommandEditor {
public:
    explicit Adapter(AnnotationEditor *editor) : editor_(editor) {}

    AnnotationEditor *editor() const { return editor_; }

    CanvasView &canvas() override { return *editor_->canvas(); }
    ObjectIds &objectIds() override {
        CanvasView *shown = editor_->canvas();
        if (!ids_ || idsCanvas_ != shown) {
            ids_ = std::make_unique<ObjectIds>(shown->document());
            idsCanvas_ = shown;
        }
        return *ids_;
    }
    std::string terminalContentKey() const override { return editor_->terminalContentKey(); }
    // The editor has no terminal pane in this build: the toggle changes nothing and the report
    // says the pane is closed and why.
    void debugToggleTerminal() override {}
    nlohmann::json debugCurrentFileInfo() override { return editor_->debugCurrentFileInfo(); }
    nlohmann::json debugTerminalInfo() override {
        return {{"ok", true},
                {"open", false},
                {"available", false},
                {"note", "the editor's terminal pane is not part of this build"}};
    }
    void debugDone() override { editor_->debugDone(); }
    void debugSelectTool(std::int64_t raw) override {
        if (const auto tool = ToolInfo::fromRaw(raw))
            editor_->setActiveTool(*tool);
    }
    nlohmann::json debugImportAnnotations(const std::string &path, bool replace) override {
        return editor_->debugImportAnnotations(path, replace);
    }

private:
    QPointer<AnnotationEditor> editor_;
    std::unique_ptr<ObjectIds> ids_;
    const CanvasView *idsCanvas_ = nullptr;
};

EditorCommandHost::EditorCommandHost() = default;
EditorCommandHost::~EditorCommandHost() = default;

CommandEditor *EditorCommandHost::adapterFor(RegisteredEditor *registered) {
    // Adapters of editors that have gone since the last command go with them.
    for (auto it = adapters_.begin(); it != adapters_.end();)
        it = it->second->editor() ? std::next(it) : adapters_.erase(it);
    AnnotationEditor *editor = AnnotationEditor::from(registered);
    if (!editor || !editor->canvas())
        return nullptr;
    std::unique_ptr<Adapter> &slot = adapters_[editor];
    if (!slot)
        slot = std::make_unique<Adapter>(editor);
    return slot.get();
}

CommandEditor *EditorCommandHost::debugCurrent() {
    return adapterFor(EditorRegistry::shared().debugCurrent());
}

CommandEditor *EditorCommandHost::editorForTerminalSession(const std::string &sessionId) {
    return adapterFor(EditorRegistry::shared().editorForTerminalSession(
        sessionId, TerminalSessionRegistry::shared()));
}

void EditorCommandHost::setCommandTarget(CommandEditor *target) {
    RegisteredEditor *registered = nullptr;
    for (const auto &[editor, adapter] : adapters_)
        if (adapter.get() == target && adapter->editor())
            registered = adapter->editor();
    EditorRegistry::shared().commandTarget = registered;
}

int EditorCommandHost::editorCount() {
    return int(EditorRegistry::shared().editors().size());
}

int EditorCommandHost::heldEditorCount() {
    return int(EditorRegistry::shared().heldEditors().size());
}

} // namespace pictavo
