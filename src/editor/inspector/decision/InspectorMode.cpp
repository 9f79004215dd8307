/*
 * Turns one record of facts into the inspector's mode, visible sections, header texts and the
 * refreshes to run. decide first handles a selected audio clip, which returns at once, then
 * derives a few flags and takes the first matching mode: picker, new shape, new line, other tool,
 * selection, framing. The order matters because the flags overlap. The subtitle is settled last,
 * since text editing and a pending new annotation override what the mode chose. The small
 * functions at the end map command numbers to tabs and colour wells.
 */
#include "editor/inspector/decision/InspectorMode.h"

#include "editor/state/EditorLabels.h"
#include "editor/state/EditorToolTables.h"
#include "foundation/Localization.h"

namespace pictavo::InspectorMode {

bool isShapeFamily(Tool t) {
    return ToolInfo::isShape(t);
}

bool isLineTool(Tool t) {
    return t == Tool::line || t == Tool::curve || t == Tool::leader;
}

namespace {

bool isSelectOrCrop(Tool t) {
    return t == Tool::select || t == Tool::crop;
}

void selectionHeader(const InspectorFacts &f, InspectorModePlan &plan) {
    const std::int64_t n = f.selectionCount;
    plan.alignShown = n >= 2;
    // For one index the selected annotation describes itself; for more, the representative speaks
    // for all. If the only stored index is invalid, r is empty and the kind falls back to select.
    const std::optional<Annotation> &r = n == 1 ? f.selected : f.representative;
    const Tool kindTool = r ? r->tool : f.selected ? f.selected->tool : Tool::select;
    const EditorLabels::DisplayKind kind = EditorLabels::displayKind(r, kindTool);
    plan.symbol = kind.symbol;
    if (n == 1) {
        plan.title = LE(QStringLiteral("%@ を選択中"), kind.name);
        plan.subtitle = QStringLiteral("OBJECT · ") + kind.en;
    } else {
        plan.title = LE(QStringLiteral("%d 個を選択中"), n);
        // Mixed kinds are tested first, so differing values are mentioned only when the tools
        // agree: three rectangles with unequal values read as the kind name, ×3 and the
        // mixed-values note.
        if (!f.allSameTool)
            plan.subtitle = LE(QStringLiteral("MULTIPLE · 種類混在"));
        else if (f.valuesMixed)
            plan.subtitle = LE(QStringLiteral("%@ ×%d · 値混在"), kind.name, n);
        else
            plan.subtitle = LE(QStringLiteral("%@ ×%d"), kind.name, n);
    }
    plan.representativeOverride = n >= 2;
    plan.contextualTool = kindTool;
}

} // namespace

InspectorModePlan decide(const InspectorFacts &f) {
    InspectorModePlan plan;
    const std::int64_t n = f.selectionCount;
    const bool editing = f.textEditing;
    const Tool t = f.currentTool;
    // An annotation selection beats the audio clip, and an audio index that names no clip does not
    // count here.
    const bool audio = f.videoMode && n == 0 && f.audioClipName.has_value();

    plan.annotationPanel = audio || n > 0 || editing || !isSelectOrCrop(t);

    if (audio) {
        plan.mode = InspectorModePlan::Mode::audio;
        plan.globalSectionHidden = true;
        plan.objectSectionShown = false;
        plan.objectPickerShown = false;
        plan.tabBarHidden = true;
        plan.title = LE(QStringLiteral("音声"));
        plan.subtitle = *f.audioClipName;
        plan.symbol = QStringLiteral("waveform");
        return plan; // the subtitle stays: a clip is selected
    }

    const Annotation *kindSource = f.selected         ? &*f.selected
                                   : f.representative ? &*f.representative
                                                      : nullptr;
    const bool objectSel = kindSource && kindSource->tool == Tool::object;
    // True also for several selected annotations without an override, because f.selected is then
    // empty.
    const bool noImage = !f.selected || !f.selected->imagePNG;
    // With the object tool active, a selected object that has image data fails this test and gets
    // the selection inspector, while one without image data keeps the picker open.
    const bool picker = t == Tool::object && (n == 0 || (objectSel && noImage));
    const Tool k = editing ? Tool::text : t;
    // Editing text forces tool mode even with a selection or under the select tool, and k then
    // makes it the text tool's mode.
    const bool toolMode = editing || (n == 0 && !isSelectOrCrop(t) && !picker);
    // The current tool can still be a shape while text is edited, so this test excludes editing
    // itself; the line test gets the same result by reading k.
    const bool shapeMode = toolMode && !editing && isShapeFamily(t);
    const bool lineMode = toolMode && isLineTool(k);

    plan.objectPickerShown = picker;
    plan.layoutObjectGrid = picker;
    plan.globalSectionHidden = n > 0 || picker || toolMode;
    // A picker with nothing selected hides both the global and the object section, leaving the
    // picker alone.
    plan.objectSectionShown = n > 0 || toolMode;
    plan.accentChip = true;

    using Mode = InspectorModePlan::Mode;
    if (picker) {
        plan.mode = Mode::objectPicker;
        plan.title = LE(QStringLiteral("アイコン"));
        plan.subtitle = QStringLiteral("ICONS");
        plan.symbol = QStringLiteral("smiley.fill");
        // A selected object still needs its rows refreshed under the picker. Without one there is
        // no tool to run the contextual pass for, so the tabs are hidden and go back to basic.
        if (n > 0 && f.selected) {
            plan.contextualTool = f.selected->tool;
        } else {
            plan.tabBarHidden = true;
            plan.resetTabToBasic = true;
        }
    } else if (shapeMode) {
        plan.mode = Mode::newShape;
        plan.title = LE(QStringLiteral("図形"));
        plan.shapeToolIcon = true;
        plan.contextualTool = t;
    } else if (lineMode) {
        plan.mode = Mode::newLine;
        plan.title = LE(QStringLiteral("線"));
        plan.symbol = QStringLiteral("arrow.up.right");
        plan.contextualTool = t;
    } else if (toolMode) {
        plan.mode = Mode::tool;
        plan.title = EditorToolTables::typeName(k);
        plan.symbol = QString::fromLatin1(ToolInfo::symbol(k));
        plan.contextualTool = k;
    } else if (n > 0) {
        plan.mode = Mode::selection;
        selectionHeader(f, plan);
    } else {
        // Reached only with no selection, no text editing and select or crop as the tool.
        plan.mode = Mode::framing;
        plan.title = LE(QStringLiteral("額装"));
        plan.subtitle = QStringLiteral("IMAGE FRAMING");
        plan.symbol = QStringLiteral("photo.artframe");
        plan.tabBarHidden = true;
        plan.hideBlankCanvasViews = f.blankCanvas;
        plan.framingRefresh = true;
    }

    // Every path ends here: text editing and the next annotation's settings name themselves.
    if (editing)
        plan.subtitle = LE(QStringLiteral("テキストを編集中"));
    else if (n == 0 && !(f.videoMode && f.audioIndexSelected) && !isSelectOrCrop(t))
        plan.subtitle = LE(QStringLiteral("次に追加する注釈の設定"));
    return plan;
}

// Differs from tabForCommand above 2: an index of 3 gives basic here but detail there.
Tab tabForBarIndex(std::int64_t index) {
    return index == 2 ? Tab::detail : index == 1 ? Tab::color : Tab::basic;
}

Tab tabForCommand(std::int64_t index) {
    return index >= 2 ? Tab::detail : index == 1 ? Tab::color : Tab::basic;
}

Well wellForCommand(std::int64_t index) {
    switch (index) {
    case 0:
        return Well::stroke;
    case 1:
        return Well::fill;
    case 2:
        return Well::outline;
    case 4:
        return Well::background;
    default:
        return Well::outline2;
    }
}

} // namespace pictavo::InspectorMode
