/*
 * Gathers facts from the canvas and the inspector, hands them to the decision functions and writes
 * the resulting plans to the widgets. A full pass runs in updateInspectorMode(): sections first,
 * then the contextual rows, the object controls and the accordion headers, with hooks called along
 * the way. That method, updateContextualControls() and syncObjectControls() reset lastWrites, and
 * the private steps add to it, so one count spans the pass. Two things persist between passes:
 * lastLayoutKey_, which spares needless rebuilds of the card panel, and accordion_, which says
 * which headers are open.
 */
#include "editor/inspector/InspectorModeController.h"

#include "canvas/CanvasView.h"
#include "document/presets/AnnoPresetStore.h"
#include "document/presets/LineStyleStore.h"
#include "document/presets/ShapeStyleStore.h"
#include "document/text/AnnotationFont.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/FontMenuPreview.h"
#include "editor/inspector/InspectorPlanApply.h"
#include "editor/inspector/decision/ObjectSync.h"
#include "foundation/Localization.h"
#include "kit/accordion/AccordionChevron.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/inspector/IV2Layout.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2Seg.h"

#include <QTimer>
#include <algorithm>
#include <tuple>

namespace pictavo {

InspectorModeController::InspectorModeController(AnnotationInspector &inspector, Hooks hooks,
                                                 QObject *parent)
    : QObject(parent), inspector_(&inspector), hooks_(std::move(hooks)) {}

namespace {
// Calling an empty std::function throws, so hooks without a result go through this check; the
// others are tested where they are called.
void callHook(const std::function<void()> &f) {
    if (f)
        f();
}

// The fallback stands in when the row is absent or is not an IV2Seg. facts() passes -1 for one row
// and 0 for the other, so the two cases read differently to the decisions.
int segmentOf(const InspectorRowRegistry &rows, const char *name, int fallback) {
    if (auto *seg = rows.as<IV2Seg>(name))
        return seg->selectedSegment();
    return fallback;
}
} // namespace

InspectorModeController::FontMenuItems
InspectorModeController::fontPillItems(const std::optional<QString> &family) const {
    // The pill names one family, so only that family's localised name is read: reading every
    // installed family's name table (a font file opened per family) held up the editor's first
    // window. The names are kept per language.
    const AppLanguage language = L10n::shared().language();
    if (fontNamesLanguage_ != language) {
        fontNames_.clear();
        fontNamesLanguage_ = language;
    }
    FontMenuItems items;
    for (const FontMenuPreview::FamilyItem &item : FontMenuPreview::familyItems({})) {
        items.keys.push_back(item.key);
        items.labels.push_back(item.label);
    }
    // Nothing to add when no family is shown or when it is already among the entries above; a
    // second entry would duplicate its key.
    if (!family || items.keys.end() != std::find(items.keys.begin(), items.keys.end(), family))
        return items;
    // The list of installed families is read on first need and then kept for the controller's
    // lifetime. A family that is not in it gets no entry, so the pill has no label for it.
    if (!fontFamilies_)
        fontFamilies_ = AnnotationFont::availableFamilies();
    if (!fontFamilies_->contains(*family))
        return items;
    auto name = fontNames_.find(*family);
    if (name == fontNames_.end())
        name = fontNames_.emplace(*family, AnnotationFont::localizedFamilyName(*family)).first;
    items.keys.emplace_back(*family);
    items.labels.push_back(name->second);
    return items;
}

// Builds a fresh snapshot on each call. Without a canvas it starts from default facts, and an
// absent hook counts as false, so the passes can run before the other panels have installed
// theirs.
InspectorFacts InspectorModeController::facts() const {
    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    InspectorFacts f = canvas ? gatherInspectorFacts(*canvas) : InspectorFacts{};
    if (inspector_) {
        const InspectorRowRegistry &rows = inspector_->rows();
        f.lineDashSegment = segmentOf(rows, "lineDashSeg", -1);
        f.dashSegment = segmentOf(rows, "dashSeg", 0);
        f.objOutlineTarget = inspector_->objOutlineTarget;
    }
    // The family pill shows the font menu's label of the shown annotation's family.
    const std::optional<Annotation> shown = ObjectSync::shownAnnotation(f);
    FontMenuItems fonts = fontPillItems(shown ? shown->fontFamily : std::nullopt);
    f.fontFamilyKeys = std::move(fonts.keys);
    f.fontFamilyLabels = std::move(fonts.labels);
    f.globalSectionShown = hooks_.globalSectionShown && hooks_.globalSectionShown();
    f.videoMode = hooks_.videoMode && hooks_.videoMode();
    // Audio facts are filled only in video mode; otherwise they keep what the gathered facts hold.
    if (f.videoMode && hooks_.videoAudioSelection)
        std::tie(f.audioIndexSelected, f.audioClipName) = hooks_.videoAudioSelection();
    return f;
}

InspectorModePlan InspectorModeController::updateInspectorMode() {
    lastWrites = 0;
    const InspectorFacts f = facts();
    const InspectorModePlan plan = InspectorMode::decide(f);
    if (hooks_.setEditingPanel)
        hooks_.setEditingPanel(plan.annotationPanel);
    callHook(hooks_.updateKeyframeBar);
    if (inspector_) {
        // Only names put into the plan are written. The tab bar is entered just when it must hide,
        // so this step never shows it again.
        ControlPlan sections;
        sections.shown["alignSection"] = plan.alignShown;
        sections.shown["objectPickerSection"] = plan.objectPickerShown;
        sections.shown["objectSection"] = plan.objectSectionShown;
        if (plan.tabBarHidden)
            sections.shown["inspectorTabBar"] = false;
        lastWrites += InspectorPlanApply::apply(sections, inspector_->rows());
    }
    // Runs before the contextual step, because that step asks globalSectionShown anew and must see
    // the section as this pass leaves it.
    if (hooks_.setGlobalSectionHidden)
        hooks_.setGlobalSectionHidden(plan.globalSectionHidden);
    if (plan.resetTabToBasic)
        currentTab = InspectorMode::Tab::basic;
    if (plan.mode != InspectorModePlan::Mode::audio) {
        // The sticky position and the object grid wait for the layout of this pass.
        QPointer<InspectorModeController> self(this);
        const bool grid = plan.layoutObjectGrid;
        // A zero timer fires once control is back in the event loop. Passing this as context drops
        // the call if the controller is destroyed first, and grid is copied because the plan is
        // gone by then.
        QTimer::singleShot(0, this, [self, grid] {
            if (!self)
                return;
            callHook(self->hooks_.updateObjectStickyPosition);
            if (grid)
                callHook(self->hooks_.layoutObjectGridWindow);
        });
    }
    if (plan.contextualTool) {
        // A multiple selection shows its lowest-index annotation: the facts stand in for the
        // canvas's representative override, so the canvas is never written.
        InspectorFacts shown = f;
        // The rows are laid out for the sections as they now stand.
        shown.globalSectionShown = hooks_.globalSectionShown && hooks_.globalSectionShown();
        // With several annotations selected, the copy's selected entry becomes the representative,
        // so the rows and the object controls both describe the same annotation. f itself keeps
        // the real selection for the header step below.
        if (plan.representativeOverride)
            shown.selected = f.representative;
        contextual(*plan.contextualTool, shown);
        objectSync(shown);
    }
    {
        // Runs even when the plan names no contextual tool, and after the rows, so the headers are
        // compared as the rebuilt panel left them.
        InspectorFacts now = f; // the context as the sections now stand
        now.globalSectionShown = hooks_.globalSectionShown && hooks_.globalSectionShown();
        applyAccordionHeaders(now);
    }
    if (plan.framingRefresh) {
        callHook(hooks_.refreshFraming);
        if (plan.hideBlankCanvasViews)
            callHook(hooks_.hideBlankCanvasViews);
    }
    callHook(hooks_.updateSelectionNotice);
    callHook(hooks_.updateVideoTrackSummary);
    if (hooks_.showHeader)
        hooks_.showHeader(plan);
    return plan;
}

// Stand-alone form of the contextual step: it gathers its own facts, whereas a full pass hands
// over facts it has already adjusted.
RowPlan InspectorModeController::updateContextualControls(Tool tool) {
    lastWrites = 0;
    return contextual(tool, facts());
}

void InspectorModeController::syncObjectControls() {
    lastWrites = 0;
    objectSync(facts());
}

RowPlan InspectorModeController::contextual(Tool tool, const InspectorFacts &f) {
    bool gridEmpty = false;
    // Only direct children count, since widgets nested deeper belong to the presets themselves. If
    // the stack is not registered, gridEmpty stays false.
    if (inspector_)
        if (QWidget *grid = inspector_->rows().get("annoPresetStack"))
            gridEmpty = grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
    RowPlan plan = ContextualRows::decide(tool, f, annoPresetTool, gridEmpty);
    // Without an inspector the decision is still returned to the caller, but nothing is applied
    // and the preset tool and tab stay as they were.
    if (!inspector_)
        return plan;
    lastWrites += InspectorPlanApply::apply(plan.controls, inspector_->rows());
    if (plan.rebuildPresetsFor) {
        // Stored before the hook runs, so a rebuild that reads annoPresetTool finds the new tool.
        // The preset count made in objectLayout() reads the same field.
        annoPresetTool = *plan.rebuildPresetsFor;
        callHook(hooks_.rebuildAnnoPresets);
    }
    if (plan.resetTabToBasic)
        currentTab = InspectorMode::Tab::basic;
    // Uses the tool the plan settled on for the layout, which need not be the one passed in. It
    // comes after the controls are applied.
    rebuildInspectorV2(plan.layoutTool);
    return plan;
}

void InspectorModeController::objectSync(const InspectorFacts &f) {
    if (!inspector_)
        return;
    // The badges are refreshed after the controls have been written, and also when the plan
    // changed nothing.
    lastWrites += InspectorPlanApply::apply(ObjectSync::decide(f), inspector_->rows());
    if (inspector_->iv2Object)
        inspector_->iv2Object->refreshBadges();
}

void InspectorModeController::applyAccordionHeaders(const InspectorFacts &f) {
    if (!inspector_)
        return;
    const QString context = ObjectLayout::contextKey(f);
    // Taken once before the loop, so all headers that flip in this pass share the same animation
    // choice.
    const bool animate = accordion_.takeAnimateNext();
    const InspectorRowRegistry &rows = inspector_->rows();
    for (const std::string &name : rows.names()) {
        auto *header = rows.as<AccordionHeaderView>(name);
        if (!header)
            continue;
        const bool open = accordion_.headerShowsOpen(context, header->title());
        // A header already in the right state is left alone and not counted, which keeps
        // lastWrites at zero for an unchanged context.
        if (header->isOpen() == open)
            continue;
        header->setOpen(open);
        header->chevron()->setOpen(open, animate);
        ++lastWrites;
    }
}

// Turns the decided layout, which is only names and identifiers, into widgets and callbacks. The
// callbacks outlive this call, so they hold QPointers or copies and none of the locals by
// reference.
IV2Layout InspectorModeController::objectLayout(Tool tool) {
    IV2Layout out;
    if (!inspector_)
        return out;
    const InspectorFacts f = facts();
    const ObjectLayout::Layout plan =
        ObjectLayout::layoutFor(tool, f, hooks_.videoMode && hooks_.videoMode());
    const InspectorRowRegistry &rows = inspector_->rows();
    // Keeps the order of the names and drops those without a widget: for a, b, c with b
    // unregistered the result is the widgets of a and c.
    auto widgets = [&rows](const std::vector<std::string> &names) {
        std::vector<QWidget *> v;
        for (const std::string &n : names)
            if (QWidget *w = rows.get(n))
                v.push_back(w);
        return v;
    };
    out.variantRows = widgets(plan.variantRows);
    out.presetRows = widgets(plan.presetRows);
    out.collapsiblePresets = true;
    out.chipColumns = 3;
    if (!out.presetRows.empty())
        out.presetTitle = QStringLiteral("プリセット");
    QPointer<AnnotationInspector> weak(inspector_);
    const Tool kind = plan.kind;
    switch (plan.presets) {
    case ObjectLayout::Presets::shapes:
        // The counts are functions, not numbers, so a preset added or hidden later is seen the
        // next time the count is asked for, without a new layout.
        out.presetCount = [] { return int(ShapeStyleStore::visible().size()); };
        break;
    case ObjectLayout::Presets::lines:
        out.presetCount = [] { return int(LineStyleStore::visible().size()); };
        break;
    case ObjectLayout::Presets::annotation: {
        QPointer<InspectorModeController> self(this);
        out.presetCount = [self] {
            return self ? int(AnnoPresetStore::visible(self->annoPresetTool).size()) : 0;
        };
        break;
    }
    case ObjectLayout::Presets::none:
        break;
    }
    auto group = [&](const ObjectLayout::Group &g) {
        IV2Group out;
        out.id = QString::fromStdString(g.id);
        out.title = g.title;
        out.icon = g.icon;
        out.rows = widgets(g.rows);
        out.headerNote = g.headerNote;
        if (g.dot != ObjectLayout::Dot::none) {
            const ObjectLayout::Dot dot = g.dot;
            // Evaluated against the canvas at the time of the call. A selected annotation is
            // tested first; with none selected, the test looks at the style proxy for this kind of
            // tool. No inspector or no canvas means no dot.
            out.dot = [weak, kind, dot] {
                CanvasView *c = weak ? weak->canvas() : nullptr;
                if (!c)
                    return false;
                if (const auto a = c->queries().selectedAnnotation())
                    return ObjectLayout::dotTest(dot, *a, true);
                return ObjectLayout::dotTest(dot, c->styleProxy(kind, QPointF(0, 0)), false);
            };
        }
        return out;
    };
    for (const auto &g : plan.mainGroups)
        out.mainGroups.push_back(group(g));
    for (const auto &g : plan.chipGroups)
        out.chipGroups.push_back(group(g));
    return out;
}

void InspectorModeController::rebuildInspectorV2(Tool tool) {
    if (!inspector_ || !inspector_->iv2Object)
        return;
    // The same groups, rows and titles under the same key build the same panel: only its badges
    // and card visibility are brought up to date then (a drag step would rebuild every card).
    const InspectorFacts f = facts();
    const QString context = ObjectLayout::contextKey(f);
    const ObjectLayout::Layout plan =
        ObjectLayout::layoutFor(tool, f, hooks_.videoMode && hooks_.videoMode());
    // The key reads like context|number/id:title:rowA,rowB,/id:title:rowC, with one slash before
    // each list. The slashes keep the main groups apart from the chip groups, so a group that
    // moves from one list to the other changes the key.
    QString key = context + QLatin1Char('|') + QString::number(ToolInfo::rawValue(plan.kind));
    for (const auto *groups : {&plan.mainGroups, &plan.chipGroups}) {
        key += QLatin1Char('/');
        for (const ObjectLayout::Group &g : *groups) {
            key += QString::fromStdString(g.id) + QLatin1Char(':') + g.title + QLatin1Char(':');
            for (const std::string &r : g.rows)
                key += QString::fromStdString(r) + QLatin1Char(',');
        }
    }
    // A matching key is not enough by itself: until the panel has a container there is nothing to
    // refresh, and it has to be built.
    if (key == lastLayoutKey_ && inspector_->iv2Object->container()) {
        inspector_->iv2Object->refreshBadges();
        return;
    }
    lastLayoutKey_ = key;
    inspector_->iv2Object->rebuild(objectLayout(tool), context);
}

void InspectorModeController::toggleAccordion(const QString &title, bool headerOpen) {
    // The new state is stored before the pass, because applyAccordionHeaders() reads it there. The
    // key holds no open or closed state, so without clearing it the pass could take the refresh
    // path and keep the old panel.
    accordion_.toggle(ObjectLayout::contextKey(facts()), title, headerOpen);
    lastLayoutKey_.clear(); // the next pass rebuilds with the section open or closed
    updateInspectorMode();
}

} // namespace pictavo
