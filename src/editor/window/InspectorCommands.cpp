/*
 * Lets outside callers switch the inspector tab and open a colour well by plain numbers, which
 * InspectorMode turns into tabs and wells. Opening a well goes through the tab switch first, then
 * looks up the matching row in the annotation or framing inspector and runs its opener. The
 * current tab is held in the editor state, the mode controller and the tab bar, so a switch
 * updates the three together before the inspector is decided again.
 */
#include "editor/window/InspectorCommands.h"

#include "canvas/CanvasView.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/inspector/decision/InspectorMode.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/tabs/InspectorTabBar.h"

#include <functional>

namespace pictavo::InspectorCommands {

namespace {

void refreshInspector(AnnotationEditor &editor) {
    if (InspectorModeController *mode = editor.inspectorMode())
        mode->updateInspectorMode();
}

// The opener of a well: a row of the annotation inspector, or the framing inspector's
// background well.
std::function<void()> wellOpener(AnnotationEditor &editor, InspectorMode::Well well) {
    using Well = InspectorMode::Well;
    // The background well lives in the framing inspector; the other wells are rows of the
    // annotation inspector. A missing inspector, row or opener gives an empty function, which the
    // caller tests before calling.
    if (well == Well::background) {
        FramingInspector *framing = editor.framingInspector();
        auto *bg = framing ? framing->rows().as<ColorWellRow>("bgWell") : nullptr;
        return bg ? bg->onOpen : nullptr;
    }
    const char *name = well == Well::stroke    ? "strokeWell"
                       : well == Well::fill    ? "fillWell"
                       : well == Well::outline ? "outlineWell"
                                               : "outline2Well";
    AnnotationInspector *in = editor.inspector();
    auto *row = in ? in->rows().as<ColorWellRow>(name) : nullptr;
    return row ? row->onOpen : nullptr;
}

} // namespace

void setTab(AnnotationEditor &editor, std::int64_t index) {
    const InspectorMode::Tab tab = InspectorMode::tabForCommand(index);
    // One number serves three places: the state's InspectorTab, the controller's Tab and the bar's
    // cell index, so their orders must stay in step.
    editor.state().inspector.currentInspectorTab = static_cast<InspectorTab>(tab);
    if (InspectorModeController *mode = editor.inspectorMode())
        mode->currentTab = tab;
    if (QWidget *window = editor.window())
        if (auto *bar = window->findChild<InspectorTabBar *>(QStringLiteral("inspectorTabBar")))
            bar->select(static_cast<int>(tab)); // marks its cell and redraws the cells
    refreshInspector(editor);
}

void openColorWell(AnnotationEditor &editor, std::int64_t index) {
    setTab(editor, static_cast<std::int64_t>(InspectorMode::Tab::color));
    const InspectorMode::Well well = InspectorMode::wellForCommand(index);
    // The tab switch decided the inspector with the old selection, so it is decided again after
    // the deselection and before the well is looked up.
    if (well == InspectorMode::Well::background) {
        if (CanvasView *canvas = editor.canvas())
            canvas->deselectAll();
        refreshInspector(editor);
    }
    if (const std::function<void()> open = wellOpener(editor, well))
        open();
}

} // namespace pictavo::InspectorCommands
