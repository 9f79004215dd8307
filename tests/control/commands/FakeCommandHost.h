#pragma once

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "control/commands/CommandHost.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace pictavo::test {

// An editor around a real offscreen canvas of `count` rectangles, recording what the session
// commands ask of it.
class FakeEditor : public CommandEditor {
public:
    FakeEditor(std::string contentKey, int count, QSizeF imageSize = QSizeF(200, 100))
        : FakeEditor(std::move(contentKey), count,
                     CapturedImage::solidColor(Qt::white, imageSize)) {}
    FakeEditor(std::string contentKey, int count, CapturedImage capture)
        : view(std::move(capture)), ids(view.document()), key(std::move(contentKey)) {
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
    bool debugOpenHere(const std::string &path, const CapturedImage &) override {
        key = path;
        return true;
    }

    // The window's view and history: the calls in order; a history of `historyRows` rows,
    // where a switch replaces the rectangles with as many as the row's index.
    void debugToggleSidebar() override { windowCalls.push_back("sidebar"); }
    void debugToggleInspector() override { windowCalls.push_back("inspector"); }
    void debugZoom(double factor) override { zooms.push_back(factor); }
    bool debugSwitchHistory(std::int64_t index) override {
        windowCalls.push_back("switch " + std::to_string(index));
        if (index < 0 || index >= historyRows)
            return false;
        view.document().setAnnotations(std::vector<Annotation>(
            std::size_t(index), Annotation(Tool::rect, QPointF(0, 0), QPointF(5, 5),
                                           Color::rgba(0, 0, 1))));
        return true;
    }
    bool debugUISwitchHistory(std::int64_t index) override {
        windowCalls.push_back("ui " + std::to_string(index));
        return index >= 0 && index < historyRows;
    }
    void debugRequestSwitch(const std::string &path) override {
        windowCalls.push_back("request " + path);
    }

    // The inspector and window drivers: views a test builds, or none.
    std::optional<InspectorViews> debugInspectorViews() override { return views; }
    QWidget *debugWindow() override { return views ? views->window.data() : nullptr; }
    QWidget *debugKeyReceiver() override { return keyReceiver; }
    void debugSetSidebarMode(bool cloud) override { sidebarModes.push_back(cloud); }

    // HTML objects: the smart objects opened; a movie placed as a video object at its corner,
    // 160 x 90, unless refused; the playback resets asked for.
    void debugEditSmartObject(std::int64_t index) override { smartEdits.push_back(index); }
    VideoObjectPlacement addVideoObjectAt(const std::filesystem::path &path, QPointF at) override {
        if (refuseVideoObjects)
            return {-1, "the fake refuses video objects"};
        Annotation a(Tool::object, at, at + QPointF(160, 90), Color::rgba(0, 0, 0));
        a.videoObjectPath = QString::fromStdString(path.string());
        a.videoSrcIn = 0;
        view.document().appendAnnotation(std::move(a));
        return {std::int64_t(view.document().annotations().size()) - 1, {}};
    }
    void debugResetLiveObj(std::int64_t index) override { liveResets.push_back(index); }

    CanvasView view;
    ObjectIds ids;
    std::optional<InspectorViews> views;
    QWidget *keyReceiver = nullptr;
    std::string key;
    bool terminalBound = false;
    int closeCount = 0;
    std::string kind; // "blank" for a blank canvas; empty: not reported
    bool terminalShown = false;
    int doneCount = 0;
    std::vector<bool> gradientPickers; // the pickers opened: true for the fill
    std::vector<std::int64_t> inspectorTabs, colorWells; // the indices the commands passed
    std::vector<std::string> windowCalls;
    std::vector<double> zooms;
    std::int64_t historyRows = 3;
    std::vector<bool> sidebarModes;                     // true: the cloud library was asked for
    std::vector<std::int64_t> smartEdits, liveResets;
    bool refuseVideoObjects = false;
};

// Editors in opening order; a terminal session maps to the editor it was opened in, or to none
// once that editor is gone.
class FakeCommandHost : public CommandHost {
public:
    FakeEditor &open(std::string key, int count) {
        editors.push_back(std::make_unique<FakeEditor>(std::move(key), count));
        return *editors.back();
    }

    // An editor on a capture of the test's own pixels.
    FakeEditor &openCapture(std::string key, CapturedImage capture) {
        editors.push_back(std::make_unique<FakeEditor>(std::move(key), 0, std::move(capture)));
        return *editors.back();
    }

    // The document commands' new windows: a fake editor on an image of that many points.
    CommandEditor *openInNewEditor(const std::string &path, const CapturedImage &) override {
        return &open(path, 0);
    }
    CommandEditor *presentImage(const std::string &path, const CapturedImage &) override {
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

    // The settings window: a tab index kept between calls, shown as "tab<n>"; the language
    // "automatic" for the empty code.
    std::optional<std::string> debugOpenSettings(std::optional<int> tab) override {
        ++settingsShown;
        if (tab)
            settingsTab = *tab;
        return "tab" + std::to_string(settingsTab);
    }
    std::optional<std::string> debugSetLanguage(const std::string &code) override {
        languages.push_back(code);
        return code.empty() ? "automatic" : code;
    }

    // The global shortcuts: a stored map, every combination registered.
    bool debugSetShortcut(ShortcutAction action, std::optional<KeyCombo> combo) override {
        const std::string raw(ShortcutActions::rawValue(action));
        if (combo)
            shortcuts.assigned[raw] = *combo;
        else
            shortcuts.assigned.erase(raw);
        shortcuts.registered = int(shortcuts.assigned.size());
        return true;
    }
    std::optional<ShortcutState> debugShortcutState() override { return shortcuts; }
    // The overlay shows any path that names an existing file.
    bool debugShowPanel(const std::string &path) override {
        if (!std::filesystem::is_regular_file(path))
            return false;
        panels.push_back(path);
        return true;
    }

    // The radial menu: a visibility flag; a snapshot starts while it shows.
    std::optional<bool> debugShakeMenu(const std::string &mode,
                                       const std::optional<std::string> &shot,
                                       bool &shotStarted) override {
        menuVisible = mode == "show" ? true : mode == "hide" ? false : !menuVisible;
        shotStarted = shot && menuVisible;
        return menuVisible;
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
    int settingsShown = 0;
    int settingsTab = 0;
    std::vector<std::string> languages;
    ShortcutState shortcuts;
    std::vector<std::string> panels;
    bool menuVisible = false;
};

} // namespace pictavo::test
