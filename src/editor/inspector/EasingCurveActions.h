#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

class CanvasView;

// The keyframe section's curve editor: a drag on the curve edits the timing of one keyframe of
// the selected annotation (or, with the whole-motion scope, of every keyframe that begins a
// segment). A drag is one undo step that restores the curve as it was, a preset's included.
class EasingCurveActions {
public:
    struct Hooks {
        std::function<void()> deselectPresets; // the curve no longer matches a preset
        // Makes an easing edit of an annotation (`write`: false when it wrote nothing) and shows
        // it, a video's frame included; without it the canvas redraws what the new timing moved.
        std::function<void(std::int64_t index, const std::function<bool()> &write)> editEasing;
        std::function<void()> updateEasingSection;
    };

    explicit EasingCurveActions(CanvasView &canvas);

    Hooks hooks;
    // (annotation index, keyframe index) whose curve the editor shows.
    std::optional<std::pair<std::int64_t, std::int64_t>> easingTarget;
    bool motionScopeAll = false;
    std::int64_t motionSegIdx = 0;

    // The curve editor's begin and change callbacks.
    void onBegin();
    void onChange(const std::vector<double> &cp);
    void motionSegmentPicked(std::int64_t index);

private:
    void edit(std::int64_t index, const std::function<bool()> &write);

    CanvasView &canvas_;
};

} // namespace pictavo
