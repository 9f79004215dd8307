#include "editor/window/EditorWarmUp.h"

#include "canvas/icons/Icons.h"
#include "document/presets/PresetStore.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetThumbs.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorToolPills.h"
#include "kit/controls/EditorButtons.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/shell/EditorRailButton.h"
#include "platform/Dispatch.h"

#include <QFontDatabase>

namespace pictavo::EditorWarmUp {

void start() {
    // The font catalogue: the first text a process measures reads fontconfig's configuration and
    // caches and lists the families, once per process and under the font database's lock,
    // whatever thread asks. A worker takes that step while start-up goes on, and lists the
    // interface family's faces, so that the first window's text finds them ready.
    Dispatch::background([family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()] {
        QFontDatabase::families();
        QFontDatabase::styles(family);
    });
    // The grid of a document that is not a blank canvas, as the presets stand now.
    std::function<void()> presetPictures =
        FramingPresetThumbs::drawLater(PresetStore::all(), false);
    // The tool strip's images (the shape pill draws its own).
    std::vector<int> tools;
    for (const std::optional<Tool> &tool : EditorToolPills::layout())
        if (tool && *tool != Tool::rect)
            tools.push_back(int(ToolInfo::rawValue(*tool)));
    // One thread, in the order the window is built and painted (its tool strip comes before the
    // framing chips, the rail is painted after them), so that start-up's own threads keep the
    // rest of the processors. The icon set is read once per process; a caller that comes while it
    // is read waits for it. An icon the window asks for before it is drawn here the window draws
    // itself, alike.
    Dispatch::background([tools = std::move(tools)] {
        Icons::lucide();
        EditorImages::prepareToolImages(tools);
        IV2PanelBuilder::prepareChipIcons(FramingInspector::chipIconNames());
        EditorRailButton::prepareIcons();
    });
    // The presets' pictures are many gradients drawn on every core, and they are seen only once
    // their section opens: drawn while the first window paints its frame, they took the
    // processors its paint and its pooled fills wait for. They begin once that window is whole.
    AnnotationEditor::whenPictureFirstWindowComplete(
        [presetPictures = std::move(presetPictures)] { Dispatch::background(presetPictures); });
}

} // namespace pictavo::EditorWarmUp
