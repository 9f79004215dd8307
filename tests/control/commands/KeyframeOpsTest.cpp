/*
 * Calls the keyframe operations on a view without the command layer and checks both their error
 * texts and what they store. The rectangle's resting values (centre 50, 25, scale 1, line width 2)
 * and its display window supply the expected numbers. A refused operation returns its text and a
 * successful one returns nullopt, so many calls serve as both action and check. Later steps in a
 * test build on the keys that earlier steps placed.
 */
#include "canvas/automation/KeyframeOps.h"
#include "FakeCommandHost.h"

#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

using json = nlohmann::json;
namespace K = KeyframeOps;

const std::string dash = " \xE2\x80\x94 ";

// One rectangle (0, 0)-(100, 50) shown from 1 s to 3 s, a line width of 2.
class KeyframeOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Annotation a(Tool::rect, QPointF(0, 0), QPointF(100, 50), Color::rgba(0, 0, 1));
        a.animTIn = 1;
        a.animTOut = 3;
        a.lineWidth = 2;
        // At 14 characters this is two over the length at which a summary cuts the text.
        a.text = QStringLiteral("fourteen chars");
        doc().setAnnotations({a});
    }
    CanvasView &view() { return editor.view; }
    CanvasDocument &doc() { return editor.view.document(); }
    // The reference points into the document's current list. Call this again after a change
    // instead of keeping the result, since an edit may replace the list or the element.
    const Annotation &ann() { return doc().annotations()[0]; }
    // Changes a copy and hands it back through the document, so the list is not written to
    // directly.
    void edit(const std::function<void(Annotation &)> &change) {
        Annotation a = ann();
        change(a);
        doc().replaceAnnotation(0, std::move(a));
    }

    test::FakeEditor editor{"/doc.png", 0};
};

TEST_F(KeyframeOpsTest, TheDisplayWindowAdmitsAMillisecondOfSlack) {
    const std::string tail = ") \xE2\x80\x94 keyframes can only be placed inside the clip";
    // The window is 1 to 3. A time 0.0005 s early passes, while 0.998 is 0.002 s early and is
    // refused.
    EXPECT_EQ(K::debugKeyframeGuard(view(), 0, 0.9995), std::nullopt);
    EXPECT_EQ(K::debugKeyframeGuard(view(), 0, 3.0005), std::nullopt);
    // Times are printed with two decimals, so 0.998 reads as 1.00 and 3.002 as 3.00, although both
    // are outside the window.
    EXPECT_EQ(K::debugKeyframeGuard(view(), 0, 0.998),
              "t=1.00 is outside the annotation's display window (1.00..3.00" + tail);
    EXPECT_EQ(K::debugKeyframeGuard(view(), 0, 3.002),
              "t=3.00 is outside the annotation's display window (1.00..3.00" + tail);
    EXPECT_EQ(K::debugKeyframeGuard(view(), 1, 2), "bad index");
    EXPECT_EQ(K::debugKeyframeGuard(view(), -1, 2), "bad index");
    // Open-ended: the clip length bounds it and the text says "end".
    edit([](Annotation &a) { a.animTOut = -1; });
    // With no end time and no clip length set yet, nothing bounds the time from above.
    EXPECT_EQ(K::debugKeyframeGuard(view(), 0, 1e6), std::nullopt);
    doc().keyframeClipDuration = 5;
    // The clip length gets the same millisecond of slack: 5.0009 is 0.0009 s past 5.
    EXPECT_EQ(K::debugKeyframeGuard(view(), 0, 5.0009), std::nullopt);
    EXPECT_EQ(K::debugKeyframeGuard(view(), 0, 5.25),
              "t=5.25 is outside the annotation's display window (1.00..end" + tail);
    // Not a number is refused with the same text.
    EXPECT_NE(K::debugKeyframeGuard(view(), 0, std::nan("")), std::nullopt);
}

TEST_F(KeyframeOpsTest, ValuesAreStoredClampedAndAKeyWithin30msIsEdited) {
    // The last argument decides whether an undo step is pushed: true brings the stack to 1 here,
    // and the call with false further down leaves it there. Opacity is held to the range 0 to 1,
    // and a scale of 0 is raised to 0.01.
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 2, {{"opacity", 1.7}, {"scale", 0}}, true),
              std::nullopt);
    ASSERT_EQ(ann().animKeys.size(), 1u);
    EXPECT_EQ(ann().animKeys[0].opacity, 1);
    EXPECT_EQ(ann().animKeys[0].scale, 0.01);
    EXPECT_EQ(ann().animKeys[0].cx, 50); // the resting centre
    EXPECT_EQ(doc().undoStack.size(), 1u);
    // 0.02 s away: the same key, its time kept.
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 2.02, {{"opacity", -0.2}}, false), std::nullopt);
    ASSERT_EQ(ann().animKeys.size(), 1u);
    EXPECT_EQ(ann().animKeys[0].t, 2);
    EXPECT_EQ(ann().animKeys[0].opacity, 0);
    EXPECT_EQ(doc().undoStack.size(), 1u);
    // 0.03 s away: a new key, in time order.
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 1.97, {{"rotationDeg", 90}}, true),
              std::nullopt);
    ASSERT_EQ(ann().animKeys.size(), 2u);
    // The new key sorts before the one at 2, so it is now index 0 and the older key has moved to
    // 1.
    EXPECT_EQ(ann().animKeys[0].t, 1.97);
    // The rotation is given in degrees but stored in radians: 90 becomes pi / 2, and keyframeDict
    // turns it back into 90.
    EXPECT_DOUBLE_EQ(ann().animKeys[0].rotation, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(K::keyframeDict(ann().animKeys[0])["rotationDeg"].get<double>(), 90);
    EXPECT_EQ(doc().undoStack.size(), 2u);
}

TEST_F(KeyframeOpsTest, ASliderParameterKeysTheAnnotationToo) {
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 1, {{"lineWidth", 6}}, true), std::nullopt);
    // Unlike "cx", which only the key holds, a slider value is written to the annotation itself as
    // well as to the key.
    EXPECT_EQ(ann().lineWidth, 6);
    EXPECT_EQ(ann().animKeys[0].params.at("lineWidth"), 6);
    // The parameter plays: between line widths 6 (t 1) and 10 (t 3) it is 8 at t 2.
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 3, {{"lineWidth", 10}}, true), std::nullopt);
    EXPECT_EQ(ann().animatedParams, (std::vector<std::string>{"lineWidth"}));
    // Halfway between the keys: 6 + (10 - 6) * (2 - 1) / (3 - 1) = 8.
    EXPECT_DOUBLE_EQ(*K::debugAnimParam(view(), 0, 2, "lineWidth"), 8);
}

TEST_F(KeyframeOpsTest, AnUnknownKeyChangesNothing) {
    const auto before = doc().annotations();
    // The field is called rotation, but the accepted name is "rotationDeg". "cx" is valid and must
    // still not be stored, because one bad name refuses the whole set.
    const auto error = K::debugSetParamKeyframes(view(), 0, 2, {{"cx", 5}, {"rotation", 1}}, true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("unknown key 'rotation'. Valid keys: cx, cy, opacity, pitchDeg, "
                           "rotationDeg, scale, yawDeg + slider params: lineWidth, fontSize, ",
                           0),
              0u);
    EXPECT_EQ(doc().annotations(), before);
    EXPECT_TRUE(doc().undoStack.empty());
}

TEST_F(KeyframeOpsTest, CentresAndAnimatedValuesReadBack) {
    // Without any keys the resting value is the answer. An unknown name and a bad index both give
    // nullopt.
    EXPECT_EQ(K::debugAnimParam(view(), 0, 2, "scale"), 1.0);
    EXPECT_EQ(K::debugAnimParam(view(), 0, 2, "bogus"), std::nullopt);
    EXPECT_EQ(K::debugAnimParam(view(), 4, 2, "cx"), std::nullopt);
    // With no cy given, the key takes the resting centre, 25. At t 2 the values are halfway: cx
    // between 10 and 30 is 20, and cy between 25 and 45 is 35.
    ASSERT_EQ(K::debugSetKeyframe(view(), 0, 1, 10, std::nullopt), std::nullopt);
    ASSERT_EQ(K::debugSetKeyframe(view(), 0, 3, 30, 45), std::nullopt);
    EXPECT_EQ(doc().undoStack.size(), 2u);
    EXPECT_EQ(ann().animKeys[0].cy, 25);
    EXPECT_DOUBLE_EQ(*K::debugAnimParam(view(), 0, 2, "cx"), 20);
    EXPECT_DOUBLE_EQ(*K::debugAnimParam(view(), 0, 2, "cy"), 35);
    // The time 9 is past the end of the window at 3. The refusal must come before an undo step is
    // pushed, so the stack stays at 2.
    EXPECT_NE(K::debugSetKeyframe(view(), 0, 9, 1, 1), std::nullopt);
    EXPECT_EQ(doc().undoStack.size(), 2u);
}

TEST_F(KeyframeOpsTest, LoopsNeedAPeriodAndKeysAndWarnAboutKeysOutsideThePeriod) {
    const std::string noKeys =
        "the annotation has no keyframes \xE2\x80\x94 place keys spanning one cycle first "
        "(videoSetKey/setParamKey at t in [animTIn+delay, animTIn+delay+period]; make the first "
        "and last key values equal for a seamless loop)";
    // The spec's fields are period, count, alternate and delay. A period of 0.05 is allowed, so
    // the missing keys are the sole reason for this refusal.
    EXPECT_EQ(K::debugSetAnimLoop(view(), 0, AnimLoopSpec{0.05, 0, false, 0}), noKeys);
    // Removing a loop needs no keys, but the index must still be good.
    EXPECT_EQ(K::debugSetAnimLoop(view(), 0, std::nullopt), std::nullopt);
    EXPECT_EQ(K::debugSetAnimLoop(view(), 3, std::nullopt), "bad index");
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 1.5, {{"cx", 0}}, false), std::nullopt);
    EXPECT_EQ(K::debugSetAnimLoop(view(), 0, AnimLoopSpec{0.04, 0, false, 0}),
              "period must be >= 0.05 seconds");
    EXPECT_EQ(K::debugSetAnimLoop(view(), 0, AnimLoopSpec{std::nan(""), 0, false, 0}),
              "period must be >= 0.05 seconds");
    EXPECT_EQ(K::debugSetAnimLoop(view(), 0, AnimLoopSpec{1, -1, false, 0}),
              "count and delay must be >= 0");
    EXPECT_EQ(K::debugSetAnimLoop(view(), 0, AnimLoopSpec{0.05, 0, false, 0}), std::nullopt);
    // animTIn 1, delay 0.5, period 2: the period is [1.5, 3.5].
    edit([](Annotation &a) { a.animTOut = 5; });
    ASSERT_EQ(K::debugSetAnimLoop(view(), 0, AnimLoopSpec{2, 0, true, 0.5}), std::nullopt);
    // The times 3.5 and 4 lie past the old window end of 3 and are accepted only because the end
    // is now 5. The time 3.5 is exactly 1 + 0.5 + 2, and the end of the period counts as inside.
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 3.5, {{"cx", 9}}, false), std::nullopt);
    EXPECT_EQ(K::debugLoopPeriodWarning(view(), 0), std::nullopt);
    // The key at 4 is stored all the same; being outside the period leads to a warning, not a
    // refusal.
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 4, {{"cx", 9}}, false), std::nullopt);
    EXPECT_EQ(K::debugLoopPeriodWarning(view(), 0),
              "1 keyframe(s) at t=4.00 lie outside the loop period [1.50..3.50] and are never "
              "reached (the loop folds time into the period)" +
                  dash + "place keys inside the period, or widen/remove the loop with setAnimLoop");
    ASSERT_EQ(K::debugSetAnimLoop(view(), 0, std::nullopt), std::nullopt);
    EXPECT_FALSE(ann().animLoop);
    EXPECT_EQ(K::debugLoopPeriodWarning(view(), 0), std::nullopt);
}

TEST_F(KeyframeOpsTest, BriefFormsShowOnlyWhatMovedFromRest) {
    // An opacity of 1 is the resting value, so this makes a key that differs from rest in nothing.
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 1, {{"opacity", 1}}, false), std::nullopt);
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 0, 2, {{"cx", 70}, {"lineWidth", 5}}, false),
              std::nullopt);
    // The first key was made at rest with line width 2; the rest now has 5.
    const json brief = K::debugAnimKeys(view(), 0, true);
    ASSERT_EQ(brief.size(), 2u);
    EXPECT_EQ(brief[0], (json{{"t", 1}, {"ease", 0}, {"params", {{"lineWidth", 2}}}}));
    // This key's line width of 5 equals the new resting width, so "params" is left out.
    EXPECT_EQ(brief[1], (json{{"t", 2}, {"ease", 0}, {"cx", 70}}));
    const json full = K::debugAnimKeys(view(), 0, false);
    EXPECT_EQ(full[1]["cx"], 70);
    // The full form lists the key's parameters whether or not they moved. Adding or removing a
    // slider parameter changes this count.
    EXPECT_EQ(full[1]["params"].size(), 32u);
    EXPECT_FALSE(full[1].contains("easeCP"));
    // A bad index gives an empty array here, not an error text.
    EXPECT_EQ(K::debugAnimKeys(view(), 7, false), json::array());
    // A key at rest: "t" and "ease" only.
    EXPECT_EQ(K::keyframeBriefDict(ann().makeKeyframe(3, 1), ann().makeKeyframe(3, 1)),
              (json{{"t", 3}, {"ease", 0}}));
    // A parameter that differs from rest shows, alone.
    AnimKeyframe k = ann().makeKeyframe(2, 1);
    // makeKeyframe has already filled in the resting font size, so the sum is that size plus 4.
    k.params["fontSize"] += 4;
    k.easeCP = std::vector<double>{0.1, 0, 0.9, 1};
    EXPECT_EQ(K::keyframeBriefDict(k, ann().makeKeyframe(2, 1)),
              (json{{"t", 2},
                    {"ease", 0},
                    {"easeCP", {0.1, 0, 0.9, 1}},
                    {"params", {{"fontSize", ann().fontSize + 4}}}}));
}

TEST_F(KeyframeOpsTest, SummariesCutLongTextsAndShowTheLoop) {
    Annotation plain(Tool::rect, QPointF(0, 0), QPointF(5, 5), Color::rgba(0, 0, 1));
    plain.text = QStringLiteral("twelve chars");
    std::vector<Annotation> list = doc().annotations();
    // Putting this one in front moves the rectangle to index 1, which keeps a summary's "index"
    // apart from its place in the array.
    list.insert(list.begin(), plain); // no keyframes: no summary
    list.push_back(plain);
    doc().setAnnotations(list);
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 1, 1, {{"cx", 1}}, false), std::nullopt);
    ASSERT_EQ(K::debugSetAnimLoop(view(), 1, AnimLoopSpec{1, 2, true, 0}), std::nullopt);
    // This annotation was given no display window, and a key at t 0 is accepted.
    ASSERT_EQ(K::debugSetParamKeyframes(view(), 2, 0, {{"cy", 1}}, false), std::nullopt);
    const json all = K::debugAllAnimKeys(view(), editor.ids, true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["index"], 1);
    EXPECT_EQ(all[0]["tool"], "rect");
    EXPECT_EQ(all[0]["keyCount"], 1);
    // The first 12 characters stay and an ellipsis is added. The other text has exactly 12 and is
    // left whole.
    EXPECT_EQ(all[0]["text"], "fourteen cha\xE2\x80\xA6");
    EXPECT_EQ(all[0]["textTruncated"], true);
    EXPECT_EQ(all[0]["loop"],
              (json{{"period", 1}, {"count", 2}, {"alternate", true}, {"delay", 0}}));
    EXPECT_EQ(all[1]["text"], "twelve chars");
    EXPECT_FALSE(all[1].contains("textTruncated"));
    EXPECT_FALSE(all[1].contains("loop"));
    EXPECT_EQ(all[0]["id"], editor.ids.debugUID(1));
}

} // namespace
} // namespace pictavo
