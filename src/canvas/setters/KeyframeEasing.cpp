/*
 * Reads and writes the easing of one keyframe, addressed by annotation index and key index. The
 * write functions check the indices, optionally record undo, then store an edited copy of the
 * annotation in the document. The set functions call them and, only after a successful write,
 * redraw and notify the inspector.
 */
#include "canvas/setters/KeyframeEasing.h"

#include "canvas/setters/SelectionStyle.h"
#include "canvas/state/CanvasDocument.h"

namespace pictavo::KeyframeEasing {

namespace {

// The order of the tests matters: && stops at the first failure, so the annotation is looked up
// only once its index is known to be in range.
bool keyframeEasingNamesKey(const CanvasDocument &doc, std::int64_t index, std::int64_t key) {
    return index >= 0 && std::size_t(index) < doc.annotations().size() && key >= 0 &&
           std::size_t(key) < doc.annotations()[std::size_t(index)].animKeys.size();
}

} // namespace

std::array<double, 4> presetControlPoints(KeyframeEase ease) {
    // With x controls at 1/3 and 2/3, x runs evenly along the curve, so y alone shapes the timing.
    // Halfway through, linear gives 0.5, easeIn 0.125 (x cubed), easeOut 0.875 and easeInOut 0.5.
    constexpr double third = 1.0 / 3, twoThirds = 2.0 / 3;
    switch (ease) {
    case KeyframeEase::linear:
        return {third, third, twoThirds, twoThirds};
    case KeyframeEase::easeIn:
        return {third, 0, twoThirds, 0};
    case KeyframeEase::easeOut:
        return {third, 1, twoThirds, 1};
    case KeyframeEase::easeInOut:
        return {third, 0, twoThirds, 1};
    }
    // Reached only by a value outside the listed cases, which is treated as linear.
    return {third, third, twoThirds, twoThirds};
}

std::optional<std::vector<double>> keyframeEaseCP(const CanvasDocument &doc, std::int64_t index,
                                                  std::int64_t key) {
    if (!keyframeEasingNamesKey(doc, index, key))
        return std::nullopt;
    return doc.annotations()[std::size_t(index)].animKeys[std::size_t(key)].easeCP;
}

bool writeKeyframeEaseCP(CanvasDocument &doc, std::int64_t index, std::int64_t key,
                         const std::optional<std::vector<double>> &cp, bool recordingUndo) {
    if (!keyframeEasingNamesKey(doc, index, key))
        return false;
    // Every number is checked before the undo step is recorded, so a refused curve leaves no empty
    // step behind. None and an empty list skip the check.
    if (cp && !cp->empty()) {
        for (double v : *cp)
            if (SelectionStyle::rejects({v}))
                return false;
    }
    if (recordingUndo)
        doc.recordUndo();
    Annotation a = doc.annotations()[std::size_t(index)];
    a.animKeys[std::size_t(key)].easeCP = cp;
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    return true;
}

bool writeKeyframeEase(CanvasDocument &doc, std::int64_t index, std::int64_t key, KeyframeEase ease,
                       bool recordingUndo) {
    if (!keyframeEasingNamesKey(doc, index, key))
        return false;
    if (recordingUndo)
        doc.recordUndo();
    Annotation a = doc.annotations()[std::size_t(index)];
    AnimKeyframe &k = a.animKeys[std::size_t(key)];
    k.ease = ease;
    // Own control points take the place of the preset's curve, so they must go for the new preset
    // to count.
    k.easeCP.reset();
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    return true;
}

void setKeyframeEaseCP(SelectionStyle &s, std::int64_t index, std::int64_t key,
                       const std::optional<std::vector<double>> &cp, bool recordingUndo) {
    if (!writeKeyframeEaseCP(s.document(), index, key, cp, recordingUndo))
        return;
    s.requestRedisplay();
    if (s.onStyleLiveUpdate)
        s.onStyleLiveUpdate();
}

void setKeyframeEase(SelectionStyle &s, std::int64_t index, std::int64_t key, KeyframeEase ease,
                     bool recordingUndo) {
    if (!writeKeyframeEase(s.document(), index, key, ease, recordingUndo))
        return;
    s.requestRedisplay();
    if (s.onStyleLiveUpdate)
        s.onStyleLiveUpdate();
}

} // namespace pictavo::KeyframeEasing
