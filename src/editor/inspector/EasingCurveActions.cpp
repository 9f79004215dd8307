#include "editor/inspector/EasingCurveActions.h"

#include "canvas/CanvasView.h"
#include "canvas/CanvasViewKeyframes.h"
#include "canvas/setters/KeyframeEasing.h"

namespace pictavo {

EasingCurveActions::EasingCurveActions(CanvasView &canvas) : canvas_(canvas) {}

void EasingCurveActions::onBegin() {
    if (!easingTarget)
        return;
    const auto [i, k] = *easingTarget;
    const CanvasDocument &doc = canvas_.document();
    std::optional<std::vector<double>> cp = KeyframeEasing::keyframeEaseCP(doc, i, k);
    if (!cp) {
        const bool names = i >= 0 && std::size_t(i) < doc.annotations().size() && k >= 0 &&
                           std::size_t(k) < doc.annotations()[std::size_t(i)].animKeys.size();
        if (!names)
            return; // the keyframe is gone: nothing to edit, no step
        const auto preset = KeyframeEasing::presetControlPoints(
            doc.annotations()[std::size_t(i)].animKeys[std::size_t(k)].ease);
        cp = std::vector<double>(preset.begin(), preset.end());
        // The step is taken before the preset's points are written, so undo gives back none.
    }
    edit(i,
         [&] { return KeyframeEasing::writeKeyframeEaseCP(canvas_.document(), i, k, cp, true); });
}

void EasingCurveActions::onChange(const std::vector<double> &cp) {
    if (!easingTarget)
        return;
    const auto [i, k] = *easingTarget;
    CanvasDocument &doc = canvas_.document();
    edit(i, [&] {
        bool wrote = KeyframeEasing::writeKeyframeEaseCP(doc, i, k, cp, false);
        const auto &list = doc.annotations();
        if (motionScopeAll && i >= 0 && std::size_t(i) < list.size()) {
            const std::size_t keys = list[std::size_t(i)].animKeys.size();
            // The last keyframe begins no segment.
            for (std::size_t j = 0; keys >= 2 && j + 1 < keys; ++j)
                if (std::int64_t(j) != k)
                    wrote =
                        KeyframeEasing::writeKeyframeEaseCP(doc, i, std::int64_t(j), cp, false) ||
                        wrote;
        }
        return wrote;
    });
    if (hooks.deselectPresets)
        hooks.deselectPresets();
}

void EasingCurveActions::edit(std::int64_t index, const std::function<bool()> &write) {
    if (hooks.editEasing)
        hooks.editEasing(index, write);
    else
        CanvasViewKeyframes::retime(canvas_, index, write);
}

void EasingCurveActions::motionSegmentPicked(std::int64_t index) {
    motionSegIdx = index;
    if (hooks.updateEasingSection)
        hooks.updateEasingSection();
}

} // namespace pictavo
