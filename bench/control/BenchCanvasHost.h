/*
 * Stands in for the application when control commands are run in a benchmark: a command asks the
 * host for an editor and then works on that editor's real canvas and object ids. The host owns its
 * one editor by value, so pointers it hands out last as long as the host. Everything outside the
 * canvas gets a fixed reply or does nothing.
 */
#pragma once

// One editor around an offscreen canvas holding a given annotation list, and the host that
// always addresses it: what the control benchmarks run their commands against.
#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "control/commands/CommandHost.h"

#include <utility>
#include <vector>

namespace pictavo::bench {

class BenchCanvasEditor : public CommandEditor {
public:
    BenchCanvasEditor(QSizeF imageSize, std::vector<Annotation> list)
        : view(CapturedImage::solidColor(Qt::white, imageSize)), ids(view.document()) {
        view.document().setAnnotations(std::move(list));
    }
    CanvasView &canvas() override { return view; }
    ObjectIds &objectIds() override { return ids; }
    std::string terminalContentKey() const override { return {}; }
    void debugToggleTerminal() override {}
    nlohmann::json debugCurrentFileInfo() override { return {{"ok", true}, {"open", true}}; }
    nlohmann::json debugTerminalInfo() override { return {{"ok", true}}; }
    nlohmann::json debugImportAnnotations(const std::string &, bool) override {
        return {{"ok", false}};
    }
    void debugSelectTool(std::int64_t) override {}
    void debugDone() override {}

    // Must stay declared before ids, because members are built in declaration order and ids is
    // constructed from this view's document.
    CanvasView view;
    ObjectIds ids;
};

class BenchCanvasHost : public CommandHost {
public:
    BenchCanvasHost(QSizeF imageSize, std::vector<Annotation> list)
        : editor(imageSize, std::move(list)) {}
    CommandEditor *debugCurrent() override { return &editor; }
    CommandEditor *editorForTerminalSession(const std::string &) override { return nullptr; }
    // Ignored, so debugCurrent keeps returning the same editor.
    void setCommandTarget(CommandEditor *) override {}
    int editorCount() override { return 1; }
    int heldEditorCount() override { return 0; }
    BenchCanvasEditor editor;
};

} // namespace pictavo::bench
