/*
 * Tests how dragging a curve's handles writes custom control points into keyframes. Each test
 * chooses a target, calls onBegin once and then onChange for the moves, and reads easeCP back from
 * the document. The undo step belongs to the whole gesture, and an invalid target must leave both
 * keyframes and undo stack untouched.
 */
#include "editor/inspector/EasingCurveActions.h"
#include "EditorTestSupport.h"
#include "canvas/setters/KeyframeEasing.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using CP = std::vector<double>;

// Keys sit at t = 0, 1, 2 and so on, share one preset and start without control points.
Annotation keyed(std::size_t keys, KeyframeEase ease = KeyframeEase::linear) {
    Annotation a(Tool::rect, {0, 0}, {40, 40}, Color::rgba(1, 0, 0));
    for (std::size_t k = 0; k < keys; ++k) {
        AnimKeyframe key;
        key.t = double(k);
        key.ease = ease;
        a.animKeys.push_back(key);
    }
    return a;
}

struct EasingBench {
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    EasingCurveActions easing{*canvas};
    int deselected = 0;
    EasingBench() {
        easing.hooks.deselectPresets = [this] { ++deselected; };
    }
    CanvasDocument &doc() { return canvas->document(); }
    const AnimKeyframe &key(std::size_t k) { return doc().annotations()[0].animKeys[k]; }
};

TEST(EasingCurve, ADragStartsFromThePresetAndOneUndoGivesItBack) {
    for (auto [ease, preset] :
         {std::pair{KeyframeEase::linear, CP{1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3}},
          {KeyframeEase::easeIn, CP{1.0 / 3, 0, 2.0 / 3, 0}},
          {KeyframeEase::easeOut, CP{1.0 / 3, 1, 2.0 / 3, 1}},
          {KeyframeEase::easeInOut, CP{1.0 / 3, 0, 2.0 / 3, 1}}}) {
        EasingBench b;
        b.doc().setAnnotations({keyed(3, ease)});
        // The pair is annotation index, then keyframe index: the second key of the only
        // annotation.
        b.easing.easingTarget = {{0, 1}};
        b.easing.onBegin();
        // Beginning the drag already writes the preset as x1, y1, x2, y2, so the curve does not
        // jump at the first move.
        EXPECT_EQ(b.key(1).easeCP, preset);
        for (double x = 0.1; x < 0.9; x += 0.1)
            b.easing.onChange({x, 0.2, 0.8, 0.9});
        EXPECT_EQ(b.doc().undoStack.size(), 1u);
        b.canvas->undo();
        // Undo must remove the control points altogether, not leave the preset's values in their
        // place.
        EXPECT_EQ(b.key(1).easeCP, std::nullopt);
    }
}

TEST(EasingCurve, TheWholeMotionScopeChangesEveryKeyThatBeginsASegment) {
    EasingBench b;
    b.doc().setAnnotations({keyed(4)});
    b.easing.easingTarget = {{0, 1}};
    b.easing.motionScopeAll = true;
    b.easing.onBegin();
    b.easing.onChange({0.2, 0.1, 0.3, 1});
    // Four keys make three segments. The last key begins none, so it keeps no curve even when the
    // scope is the whole motion.
    for (std::size_t k : {0u, 1u, 2u})
        EXPECT_EQ(b.key(k).easeCP, (CP{0.2, 0.1, 0.3, 1})) << k;
    EXPECT_EQ(b.key(3).easeCP, std::nullopt);
    EXPECT_EQ(b.deselected, 1);
    EXPECT_EQ(b.doc().undoStack.size(), 1u);
}

TEST(EasingCurve, ATargetThatNamesNoKeyframeChangesNothing) {
    // In order: an annotation index past the end, a key index past the two keys, and a negative
    // annotation index.
    for (auto target : {std::pair<std::int64_t, std::int64_t>{3, 0}, {0, 9}, {-1, 0}}) {
        EasingBench b;
        b.doc().setAnnotations({keyed(2)});
        b.easing.easingTarget = target;
        b.easing.onBegin();
        b.easing.onChange({0.1, 0.2, 0.3, 0.4});
        EXPECT_TRUE(b.doc().undoStack.empty());
        EXPECT_EQ(b.key(0).easeCP, std::nullopt);
        EXPECT_EQ(KeyframeEasing::keyframeEaseCP(b.doc(), target.first, target.second),
                  std::nullopt);
    }
}

} // namespace
} // namespace pictavo
