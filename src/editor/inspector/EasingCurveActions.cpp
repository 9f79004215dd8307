#include "editor/inspector/EasingCurveActions.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/KeyframeEasing.h"
#include "canvas/setters/SelectionStyle.h"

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
    KeyframeEasing::setKeyframeEaseCP(canvas_.styles(), i, k, cp, true);
}

void EasingCurveActions::onChange(const std::vector<double> &cp) {
    if (!easingTarget)
        return;
    const auto [i, k] = *easingTarget;
    KeyframeEasing::setKeyframeEaseCP(canvas_.styles(), i, k, cp, false);
    const auto &list = canvas_.document().annotations();
    if (motionScopeAll && i >= 0 && std::size_t(i) < list.size()) {
        const std::size_t keys = list[std::size_t(i)].animKeys.size();
        // The last keyframe begins no segment.
        for (std::size_t j = 0; keys >= 2 && j + 1 < keys; ++j)
            if (std::int64_t(j) != k)
                KeyframeEasing::setKeyframeEaseCP(canvas_.styles(), i, std::int64_t(j), cp, false);
    }
    if (hooks.deselectPresets)
        hooks.deselectPresets();
    if (hooks.seekVideo)
        hooks.seekVideo();
}

void EasingCurveActions::motionSegmentPicked(std::int64_t index) {
    motionSegIdx = index;
    if (hooks.updateEasingSection)
        hooks.updateEasingSection();
}

} // namespace pictavo
