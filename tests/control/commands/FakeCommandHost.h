#pragma once

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "control/commands/CommandHost.h"

#include <map>
#include <memory>
#include <vector>

namespace pictavo::test {

// An editor around a real offscreen canvas of `count` rectangles, recording what the session
// commands ask of it.
class FakeEditor : public CommandEditor {
public:
    FakeEditor(std::string contentKey, int count, QSizeF imageSize = QSizeF(200, 100))
        : view(CapturedImage::solidColor(Qt::white, imageSize)), ids(view.document()),
          key(std::move(contentKey)) {
        std::vector<Annotation> list;
        for (int i = 0; i < count; ++i)
            list.emplace_back(Tool::rect, QPointF(i * 10, 0), QPointF(i * 10 + 5, 5),
                              Color::rgba(0, 0, 1));
        view.document().setAnnotations(std::move(list));
    }

    CanvasView &canvas() override { return view; }
    ObjectIds &objectIds() override { return ids; }
    std::string terminalContentKey() const override { return key; }
    void debugToggleTerminal() override { terminalShown = !terminalShown; }
    nlohmann::json debugCurrentFileInfo() override {
        nlohmann::json info{{"ok", true}, {"open", true}, {"path", key}};
        if (!kind.empty())
            info["kind"] = kind;
        return info;
    }
    nlohmann::json debugTerminalInfo() override { return {{"ok", true}, {"shown", terminalShown}}; }
    void debugDone() override { ++doneCount; }
    void debugSelectTool(std::int64_t raw) override {
        if (const auto tool = ToolInfo::fromRaw(raw))
            view.pointer().setTool(*tool);
    }
    nlohmann::json debugImportAnnotations(const std::string &path, bool replace) override {
        return {{"ok", true}, {"path", path}, {"replace", replace}};
    }
    void debugOpenGradientPicker(bool fill) override { gradientPickers.push_back(fill); }
    void debugSetInspectorTab(std::int64_t index) override { inspectorTabs.push_back(index); }
    void debugOpenColorWell(std::int64_t index) override { colorWells.push_back(index); }

    // The document commands: a terminal bound to the editor keeps it open.
    bool hasTerminalSession() override { return terminalBound; }
    void debugClose() override { ++closeCount; }
    bool debugOpenHere(const std::string &path) override {
        key = path;
        return true;
    }

    CanvasView view;
    ObjectIds ids;
    std::string key;
    bool terminalBound = false;
    int closeCount = 0;
    std::string kind; // "blank" for a blank canvas; empty: not reported
    bool terminalShown = false;
    int doneCount = 0;
    std::vector<bool> gradientPickers; // the pickers opened: true for the fill
    std::vector<std::int64_t> inspectorTabs, colorWells; // the indices the commands passed
};

// Editors in opening order; a terminal session maps to the editor it was opened in, or to none
// once that editor is gone.
class FakeCommandHost : public CommandHost {
public:
    FakeEditor &open(std::string key, int count) {
        editors.push_back(std::make_unique<FakeEditor>(std::move(key), count));
        return *editors.back();
    }

    // The document commands' new windows: a fake editor on an image of that many points.
    CommandEditor *openInNewEditor(const std::string &path) override {
        return &open(path, 0);
    }
    CommandEditor *openTestImage(int width, int height) override {
        editors.push_back(std::make_unique<FakeEditor>("test", 0, QSizeF(width, height)));
        return editors.back().get();
    }
    CommandEditor *openBlankCanvas(int width, int height) override {
        editors.push_back(std::make_unique<FakeEditor>("blank", 0, QSizeF(width, height)));
        return editors.back().get();
    }

    CommandEditor *debugCurrent() override {
        if (target)
            return target;
        return editors.empty() ? nullptr : editors.back().get();
    }
    CommandEditor *editorForTerminalSession(const std::string &sessionId) override {
        const auto it = sessions.find(sessionId);
        return it == sessions.end() ? nullptr : it->second;
    }
    void setCommandTarget(CommandEditor *editor) override { target = editor; }
    int editorCount() override { return static_cast<int>(editors.size()); }
    int heldEditorCount() override { return held; }

    std::vector<std::unique_ptr<FakeEditor>> editors;
    std::map<std::string, FakeEditor *> sessions;
    CommandEditor *target = nullptr;
    int held = 0;
};

} // namespace pictavo::test
