/*
 * Edits animation keys at a given time by copying an annotation, changing the copy and putting it
 * back with replaceAnnotation. Both commands check the span first, place keys through placeKey and
 * end in finish, which redraws and informs the style listener. Undo is recorded before the first
 * replacement, so that it captures the state before the edit.
 */
#include "canvas/KeyframeAtPlayhead.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/transform/AnnotationTransform.h"

#include <algorithm>

namespace pictavo::KeyframeAtPlayhead {

// Any negative animTOut marks an open end, while 0 is a real end time.
double spanEnd(const Annotation &a, double clipDuration) {
    return a.animTOut < 0 ? clipDuration : a.animTOut;
}

bool insideSpan(const Annotation &a, double t, double clipDuration) {
    // With animTIn 2, an open end and a clip of 10, a time of 10.0005 is still inside and 1.998 is
    // outside.
    return a.animTIn - rangeMargin <= t && t <= spanEnd(a, clipDuration) + rangeMargin;
}

void placeKey(std::vector<AnimKeyframe> &keys, const AnimKeyframe &key) {
    if (const auto near = AnnotationTransform::nearestKeyIndex(keys, key.t, replaceTolerance)) {
        // The whole key is replaced, its time included: a key at 1.02 takes the place of one at
        // 1.00. Being the nearest, it keeps its place between its neighbours, so no sort is
        // needed.
        keys[*near] = key;
        return;
    }
    keys.push_back(key);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const AnimKeyframe &a, const AnimKeyframe &b) { return a.t < b.t; });
}

std::optional<std::size_t> shownIndex(const std::vector<Annotation> &list,
                                      const std::set<std::int64_t> &selection) {
    for (std::int64_t i : selection) // ascending: the first valid one is the lowest
        if (i >= 0 && std::size_t(i) < list.size())
            return std::size_t(i);
    return std::nullopt;
}

namespace {

void finish(CanvasView &view) {
    view.update();
    if (view.styles().onStyleLiveUpdate)
        view.styles().onStyleLiveUpdate();
}

} // namespace

void addKeyframeToSelection(CanvasView &view, double t) {
    CanvasDocument &doc = view.document();
    const std::set<std::int64_t> selection = doc.selection();
    if (selection.empty())
        return;
    doc.recordUndo();
    for (std::int64_t i : selection) {
        // A selection may hold indices the list no longer has; they are skipped and the rest are
        // still keyed.
        if (i < 0 || std::size_t(i) >= doc.annotations().size())
            continue;
        Annotation a = doc.annotations()[std::size_t(i)];
        if (!insideSpan(a, t, doc.keyframeClipDuration))
            continue;
        placeKey(a.animKeys, a.makeKeyframe(t, 1));
        doc.replaceAnnotation(std::size_t(i), std::move(a));
    }
    finish(view);
}

void toggleParamKeyframe(CanvasView &view, const std::string &name, double t) {
    CanvasDocument &doc = view.document();
    // The annotation whose diamonds the inspector shows, so a click acts on what it shows.
    const auto index = shownIndex(doc.annotations(), doc.selection());
    if (!index)
        return;
    Annotation a = doc.annotations()[*index];
    if (!insideSpan(a, t, doc.keyframeClipDuration))
        return;
    // Recorded only after the checks above, so a click that does nothing leaves no undo step.
    doc.recordUndo();
    auto &params = a.animatedParams;
    if (std::find(params.begin(), params.end(), name) != params.end()) {
        // Switching off keeps the keys: their values come back when it is switched on again.
        params.erase(std::remove(params.begin(), params.end(), name), params.end());
    } else {
        params.push_back(name);
        // A parameter switched on gets a key at once, so it has a value at this time to animate
        // from.
        placeKey(a.animKeys, a.makeKeyframe(t, 1));
    }
    doc.replaceAnnotation(*index, std::move(a));
    finish(view);
}

} // namespace pictavo::KeyframeAtPlayhead
