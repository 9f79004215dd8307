/*
 * Lays one control plan over another, table by table and control by control, and tells whether a
 * plan asks for anything. The keyed tables go through one overlay helper and the two optionals are
 * handled by hand, so a plan merged later wins only for the controls it names.
 */
#include "editor/inspector/decision/ControlPlan.h"

namespace pictavo {

namespace {
template <class M> void controlPlanOverlay(M &into, const M &from) {
    for (const auto &[k, v] : from)
        into.insert_or_assign(k, v);
}
} // namespace

void ControlPlan::merge(const ControlPlan &o) {
    controlPlanOverlay(shown, o.shown);
    controlPlanOverlay(enabled, o.enabled);
    controlPlanOverlay(selected, o.selected);
    controlPlanOverlay(values, o.values);
    controlPlanOverlay(maxima, o.maxima);
    controlPlanOverlay(titles, o.titles);
    controlPlanOverlay(checked, o.checked);
    controlPlanOverlay(expanded, o.expanded);
    controlPlanOverlay(colors, o.colors);
    controlPlanOverlay(wells, o.wells);
    controlPlanOverlay(swatches, o.swatches);
    controlPlanOverlay(borderedTag, o.borderedTag);
    controlPlanOverlay(curves, o.curves);
    controlPlanOverlay(shapeSegments, o.shapeSegments);
    controlPlanOverlay(pillFromMenu, o.pillFromMenu);
    controlPlanOverlay(menuItemEnabled, o.menuItemEnabled);
    // An unset optional has no say, so chips already planned here survive the merge.
    if (o.endChips)
        endChips = o.endChips;
    if (o.colorTabDots)
        colorTabDots = o.colorTabDots;
}

// Presence counts, not value: a single key mapped to false or 0 makes the plan non-empty.
bool ControlPlan::empty() const {
    return shown.empty() && enabled.empty() && selected.empty() && values.empty() &&
           maxima.empty() && titles.empty() && checked.empty() && expanded.empty() &&
           colors.empty() && wells.empty() && swatches.empty() && borderedTag.empty() &&
           curves.empty() && shapeSegments.empty() && pillFromMenu.empty() &&
           menuItemEnabled.empty() && !endChips && !colorTabDots;
}

} // namespace pictavo
