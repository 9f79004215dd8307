#pragma once

#include "document/Tool.h"
#include "editor/inspector/decision/AccordionMemory.h"
#include "editor/inspector/decision/ContextualRows.h"
#include "editor/inspector/decision/InspectorMode.h"
#include "editor/inspector/decision/ObjectLayout.h"

#include "foundation/AppLanguage.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace pictavo {

class AnnotationInspector;
class CanvasView;
class InspectorRowRegistry;
struct IV2Layout;

// Runs the inspector's passes on the live widgets: decides from the canvas (read only) and
// applies the plans through the row registry. The parts that belong to other panels (the
// framing inspector, the object grid, video mode) are hooks their owners install; an empty hook
// is skipped.
class InspectorModeController : public QObject {
public:
    struct Hooks {
        std::function<CanvasView *()> canvas;
        // The header: title, subtitle and the symbol (or the shape tool's drawn picture).
        std::function<void(const InspectorModePlan &)> showHeader;
        // The editing panel: annotation (true) or canvas.
        std::function<void(bool annotation)> setEditingPanel;
        // The framing inspector's section.
        std::function<bool()> globalSectionShown;
        std::function<void(bool hidden)> setGlobalSectionHidden;
        std::function<void()> refreshFraming; // fill tabs, wells, colour sliders, global layout
        std::function<void()> hideBlankCanvasViews;
        // Later panels.
        std::function<void()> layoutObjectGridWindow;
        std::function<void()> updateObjectStickyPosition;
        std::function<void()> updateKeyframeBar;
        std::function<void()> updateVideoTrackSummary;
        std::function<void()> updateSelectionNotice;
        std::function<void()> rebuildAnnoPresets;
        std::function<bool()> videoMode;
        // Video mode's audio selection: whether an audio index is selected, and the selected
        // clip's shown name when the index names a clip.
        std::function<std::pair<bool, std::optional<QString>>()> videoAudioSelection;
    };

    InspectorModeController(AnnotationInspector &inspector, Hooks hooks, QObject *parent = nullptr);

    Hooks &hooks() { return hooks_; }

    // The passes. Each decides, then applies; the result is what was decided.
    InspectorModePlan updateInspectorMode();
    RowPlan updateContextualControls(Tool tool);
    void syncObjectControls();
    void rebuildInspectorV2(Tool tool);
    // The object layout with the rows the registry holds and dot tests on the canvas.
    IV2Layout objectLayout(Tool tool);

    // An accordion header was clicked.
    void toggleAccordion(const QString &title, bool headerOpen);
    AccordionMemory &accordion() { return accordion_; }

    InspectorMode::Tab currentTab = InspectorMode::Tab::basic;
    Tool annoPresetTool = Tool::rect;
    // Widget writes of the last pass (a pass over unchanged state writes none).
    int lastWrites = 0;

private:
    // The font menu's keys and labels, in menu order (the separator's slot included): the
    // system entries, then `family` when it is installed.
    struct FontMenuItems {
        std::vector<std::optional<QString>> keys;
        std::vector<QString> labels;
    };
    FontMenuItems fontPillItems(const std::optional<QString> &family) const;
    InspectorFacts facts() const;
    RowPlan contextual(Tool tool, const InspectorFacts &facts);
    void objectSync(const InspectorFacts &facts);
    // Marks every accordion header of the rows open or closed as the context remembers.
    void applyAccordionHeaders(const InspectorFacts &facts);

    QPointer<AnnotationInspector> inspector_;
    Hooks hooks_;
    AccordionMemory accordion_;
    QString lastLayoutKey_; // what the card panel was last built from
    mutable std::optional<QStringList> fontFamilies_;
    mutable std::map<QString, QString> fontNames_; // family → its name in `fontNamesLanguage_`
    mutable AppLanguage fontNamesLanguage_{};
};

} // namespace pictavo
