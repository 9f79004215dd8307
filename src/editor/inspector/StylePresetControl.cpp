#include "editor/inspector/StylePresetControl.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/presets/AnnoPresetStore.h"
#include "document/presets/LineStyleStore.h"
#include "document/presets/ShapeStyleStore.h"
#include "editor/inspector/StylePresetGrids.h"
#include "editor/inspector/ToolSwitching.h"

#include <cmath>

namespace pictavo {

namespace {

using json = nlohmann::json;

// The newest saved styles go, newest first; the rest is written back in one piece.
template <class Store> void popNewest(double requested) {
    auto list = Store::custom();
    const std::int64_t n = std::int64_t(list.size());
    const std::int64_t k = StylePresetControl::popCount(requested, n);
    if (k == 0)
        return;
    list.erase(list.end() - k, list.end());
    Store::saveCustom(list);
}

} // namespace

StylePresetControl::StylePresetControl(CanvasView &canvas, StylePresetGrids *grids,
                                       std::function<void()> syncObjectControls)
    : canvas_(canvas), grids_(grids), syncObjectControls_(std::move(syncObjectControls)) {}

std::int64_t StylePresetControl::popCount(double requested, std::int64_t available) {
    // A count far beyond the list (1e15) must not loop: it removes the whole list once.
    if (!std::isfinite(requested) || requested <= 0 || available <= 0)
        return 0;
    const double whole = std::trunc(requested);
    return whole >= double(available) ? available : std::int64_t(whole);
}

json StylePresetControl::debugSaveStylePreset() {
    const auto rep = canvas_.queries().selectedAnnotation();
    if (!rep)
        return {{"ok", true}};
    const Tool tool = rep->tool;
    if (ToolInfo::isShape(tool)) {
        auto list = ShapeStyleStore::custom();
        list.push_back(ShapeStyle::from(*rep));
        ShapeStyleStore::saveCustom(list);
        if (grids_)
            grids_->rebuildShapePresets();
    } else if (StyleToolSets::line(tool)) {
        auto list = LineStyleStore::custom();
        list.push_back(LineStyle::from(*rep));
        LineStyleStore::saveCustom(list);
        if (grids_)
            grids_->rebuildLinePresets();
    } else if (ToolSwitching::hasAnnoPresets(tool)) {
        auto list = AnnoPresetStore::custom(tool);
        list.push_back(canvas_.currentAnnoStyle(tool));
        AnnoPresetStore::saveCustom(list, tool);
        if (grids_)
            grids_->showAnnoPresets(tool);
    }
    return {{"ok", true}};
}

json StylePresetControl::debugApplyStylePreset(std::int64_t index) {
    const auto rep = canvas_.queries().selectedAnnotation();
    if (!rep)
        return {{"ok", false}, {"error", "no selection"}};
    const Tool tool = rep->tool;
    const auto bad = [] { return json{{"ok", false}, {"error", "bad index"}}; };
    if (index < 0)
        return bad();
    const auto at = std::size_t(index);
    if (ToolInfo::isShape(tool)) {
        const auto all = ShapeStyleStore::all();
        if (at >= all.size())
            return bad();
        canvas_.applyShapeStyle(all[at]);
    } else if (StyleToolSets::line(tool)) {
        const auto all = LineStyleStore::all();
        if (at >= all.size())
            return bad();
        canvas_.applyLineStyle(all[at]);
    } else {
        const auto visible = AnnoPresetStore::visible(tool);
        if (at >= visible.size())
            return bad();
        canvas_.applyAnnoPreset(visible[at].style, tool);
    }
    if (syncObjectControls_)
        syncObjectControls_();
    return {{"ok", true}};
}

json StylePresetControl::debugPopCustomStyles(double shape, double line) {
    popNewest<ShapeStyleStore>(shape);
    popNewest<LineStyleStore>(line);
    if (grids_) {
        grids_->rebuildShapePresets();
        grids_->rebuildLinePresets();
    }
    return {{"ok", true}};
}

} // namespace pictavo
