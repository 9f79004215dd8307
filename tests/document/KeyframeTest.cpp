/*
 * These tests pin down how keyframes are eased, read from JSON, and evaluated at a given time.
 * Small annotations are built with a few keyframes, and the expected numbers can be worked out by
 * hand. The evaluation tests follow one path: a time is mapped through the loop, if there is one,
 * the two keyframes around it are blended, and animated() puts the result onto a copy of the
 * annotation. The last tests go the other way, from the annotation's own values into keyframes. No
 * state is shared between tests, so they can run in any order.
 */
#include "document/Annotation.h"
#include "foundation/DecodeError.h"
#include "foundation/JsonReadDom.h"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

using namespace pictavo;
using nlohmann::json;

namespace {
// Fields not given here keep their defaults, among them opacity 1, scale 1 and an empty params
// map, so a test sees just the values it sets.
AnimKeyframe key(double t, double cx, KeyframeEase ease = KeyframeEase::linear) {
    AnimKeyframe k;
    k.t = t;
    k.cx = cx;
    k.ease = ease;
    return k;
}
// The box is 20 by 20 and centred on the origin, so its own centre is (0, 0) and a keyframe's cx
// is also the distance the box moves.
Annotation animatedRect(std::vector<AnimKeyframe> keys) {
    Annotation a(Tool::rect, {-10, -10}, {10, 10}, Color::rgba(0, 0, 1, 1));
    a.animKeys = std::move(keys);
    return a;
}
} // namespace

TEST(KeyframeEasing, NamedCurvesAndBezier) {
    struct Case {
        KeyframeEase ease;
        std::optional<std::vector<double>> cp;
        double f;
        double expected;
    };
    // The named curves are cubic: easeIn at 0.5 gives 0.5³ = 0.125, easeOut gives 1 − 0.5³ =
    // 0.875, and easeInOut at 0.25 gives 4 · 0.25³ = 0.0625. Fractions outside 0 to 1 are clamped.
    // Four control values override the named curve, so 0, 0, 1, 1 turns easeIn into a straight
    // line, while a list of three is ignored and easeIn applies.
    const std::vector<Case> cases{
        {KeyframeEase::linear, {}, 0.3, 0.3},
        {KeyframeEase::easeIn, {}, 0.5, 0.125},
        {KeyframeEase::easeOut, {}, 0.5, 0.875},
        {KeyframeEase::easeInOut, {}, 0.5, 0.5},
        {KeyframeEase::easeInOut, {}, 0.25, 0.0625},
        {KeyframeEase::easeIn, {}, 1.5, 1},
        {KeyframeEase::easeOut, {}, -1, 0},
        {KeyframeEase::easeIn, std::vector<double>{0, 0, 1, 1}, 0.3, 0.3},
        {KeyframeEase::easeIn, std::vector<double>{0, 0, 1}, 0.5, 0.125},
        {KeyframeEase::linear, std::vector<double>{0.42, 0, 0.58, 1}, 0.5, 0.5},
    };
    for (const auto &c : cases) {
        AnimKeyframe k;
        k.ease = c.ease;
        k.easeCP = c.cp;
        EXPECT_NEAR(k.shapedTime(c.f), c.expected, 1e-4)
            << static_cast<int>(c.ease) << " f=" << c.f;
    }
}

TEST(KeyframeJson, MinimalKeyframeAndStrictReading) {
    const AnimKeyframe k = AnimKeyframe::fromJson(json{{"t", 1}, {"cx", 2}, {"cy", 3}});
    EXPECT_EQ(k.rotation, 0);
    EXPECT_EQ(k.opacity, 1);
    EXPECT_EQ(k.scale, 1);
    EXPECT_TRUE(k.params.empty());
    EXPECT_EQ(k.ease, KeyframeEase::linear);
    const auto j = k.toJson();
    EXPECT_FALSE(j.contains("params") || j.contains("ease") || j.contains("easeCP"));
    // The exact count makes this fail when another field is written unconditionally, which the
    // checks for absent keys alone would miss.
    EXPECT_EQ(j.size(), 8u);

    AnimKeyframe full = k;
    full.params = {{"lineWidth", 4}};
    full.ease = KeyframeEase::easeOut;
    full.easeCP = std::vector<double>{0.1, 0.2, 0.3, 0.4};
    EXPECT_EQ(AnimKeyframe::fromJson(json(full.toJson())), full);
    // The position has no default: leaving out cy is an error, unlike rotation, opacity or scale
    // above.
    EXPECT_THROW(AnimKeyframe::fromJson(json{{"t", 1}, {"cx", 2}}), DecodeError);
    EXPECT_THROW(
        AnimKeyframe::fromJson(json{{"t", 1}, {"cx", 2}, {"cy", 3}, {"params", {{"a", "x"}}}}),
        DecodeError);
    // A loop with just these three fields is refused, not filled up with a default.
    EXPECT_THROW(AnimLoopSpec::fromJson(json{{"period", 1}, {"count", 1}, {"alternate", true}}),
                 DecodeError);
}

// Parameters come in any order, a name given twice holds its last value, and long names are
// kept whole: the DOM's reader and the tree's read the same map.
TEST(KeyframeCoding, ParamsInAnyOrderKeepEachNamesLastValue) {
    const std::string longName(40, 'p');
    struct Case {
        std::string params;
        std::map<std::string, double> expected;
    } cases[] = {
        {R"({})", {}},
        {R"({"b":1,"a":2})", {{"a", 2}, {"b", 1}}},
        {R"({"b":1,"a":2,"b":3})", {{"a", 2}, {"b", 3}}},
        {R"({")" + longName + R"(":4,"lineWidth":5,"fontSize":6})",
         {{longName, 4}, {"lineWidth", 5}, {"fontSize", 6}}},
    };
    for (const auto &c : cases) {
        const std::string text = R"({"t":1,"cx":2,"cy":3,"params":)" + c.params + "}";
        EXPECT_EQ(AnimKeyframe::fromJson(json::parse(text)).params, c.expected) << text;
        // The assertion on the return value matters: if the text were not read, the callback would
        // not run and the comparison inside it would be skipped unnoticed.
        ASSERT_TRUE(jsonread::readText(text, [&](const jsonread::Dom &o) {
            EXPECT_EQ(AnimKeyframe::fromJson(o).params, c.expected) << text;
        })) << text;
    }
}

TEST(KeyframeEvaluation, InterpolatesBetweenKeyframes) {
    const Annotation a = animatedRect({key(1, 0), key(3, 100)});
    struct Case {
        double t;
        double cx;
    };
    // Time 2 is halfway from 1 to 3 and gives 50. Before the first keyframe and after the last,
    // the nearest one holds, with no extrapolation.
    for (const Case c : {Case{2, 50}, Case{0, 0}, Case{5, 100}, Case{1, 0}, Case{3, 100}})
        EXPECT_DOUBLE_EQ(a.interpolatedKeyframe(c.t)->cx, c.cx) << c.t;
    // The ease of the earlier keyframe shapes the segment: halfway, easeIn turns 0.5 into 0.125,
    // and 0.125 · 100 = 12.5.
    EXPECT_DOUBLE_EQ(
        animatedRect({key(1, 0, KeyframeEase::easeIn), key(3, 100)}).interpolatedKeyframe(2)->cx,
        12.5);

    AnimKeyframe bez = key(1, 0, KeyframeEase::easeIn);
    bez.easeCP = std::vector<double>{0, 0, 1, 1};
    EXPECT_NEAR(animatedRect({bez, key(3, 100)}).interpolatedKeyframe(2)->cx, 50, 1e-3);

    // Rotation is blended as a plain number, without taking the shorter way round: 350 and 10 meet
    // at 180, not at 0.
    AnimKeyframe r1 = key(0, 0), r2 = key(2, 0);
    r1.rotation = 350;
    r2.rotation = 10;
    EXPECT_DOUBLE_EQ(animatedRect({r1, r2}).interpolatedKeyframe(1)->rotation, 180);
}

TEST(KeyframeEvaluation, OpacityClampsOnlyBetweenKeyframes) {
    AnimKeyframe k1 = key(0, 0), k2 = key(2, 0);
    // A lone keyframe is returned as it stands, so 1.4 survives; a blend of two such keyframes is
    // limited to 1.
    k1.opacity = k2.opacity = 1.4;
    EXPECT_EQ(animatedRect({k1}).interpolatedKeyframe(5)->opacity, 1.4);
    EXPECT_EQ(animatedRect({k1, k2}).interpolatedKeyframe(1)->opacity, 1);
}

TEST(KeyframeEvaluation, ParamsOnOneSideHoldAcrossTheSegment) {
    AnimKeyframe k1 = key(0, 0), k2 = key(2, 0);
    // fillBlur has no partner in the second keyframe, so its 7 holds instead of fading towards a
    // default; lineWidth is in both and blends to (2 + 6) / 2 = 4.
    k1.params["fillBlur"] = 7;
    k1.params["lineWidth"] = 2;
    k2.params["lineWidth"] = 6;
    const auto k = animatedRect({k1, k2}).interpolatedKeyframe(1);
    EXPECT_EQ(k->params.at("fillBlur"), 7);
    EXPECT_EQ(k->params.at("lineWidth"), 4);
}

TEST(KeyframeEvaluation, AnimatedAppliesPoseAndListedParamsOnly) {
    Annotation a = animatedRect({});
    EXPECT_EQ(a.animated(3), a);
    a.animLoop = AnimLoopSpec{2, 0, false, 0};
    EXPECT_EQ(a.animated(3), a) << "no keyframes: unchanged even with a loop";

    AnimKeyframe k = key(0, 50);
    k.cy = 60;
    k.scale = 2;
    k.rotation = 0.5;
    k.opacity = 0.25;
    k.params = {{"lineWidth", 9}, {"fontSize", 40}};
    a.animKeys = {k};
    a.animatedParams = {"lineWidth"};
    a.points = {{1, 1}};
    const Annotation s = a.animated(0);
    // The half size of 10 is doubled to 20 and laid around the keyframe's centre (50, 60), giving
    // (30, 40) to (70, 80). The points list is not moved or scaled.
    EXPECT_EQ(s.start, QPointF(30, 40));
    EXPECT_EQ(s.end, QPointF(70, 80));
    EXPECT_EQ(s.rotation, 0.5);
    EXPECT_EQ(s.opacity, 0.25);
    EXPECT_EQ(s.lineWidth, 9);
    EXPECT_EQ(s.fontSize, 24) << "not in animatedParams";
    EXPECT_EQ(s.points, a.points);
}

TEST(KeyframeEvaluation, LoopTimeMapping) {
    struct Case {
        double count;
        bool alternate;
        double t;
        double mapped;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // With period 2, alternate and time 3.5, the second cycle runs backwards: 1.5 into it maps to
    // 2 − 1.5 = 0.5. Count 0 repeats without end. A finished loop holds where it stopped: 2.5
    // cycles end at 1, and two alternating cycles end back at 0. Times before the loop map to its
    // start.
    const std::vector<Case> cases{
        {2, true, 1, 1},      {2, true, 3.5, 0.5}, {2, true, 2.5, 1.5}, {2, true, 10, 0},
        {2, false, 3.5, 1.5}, {2, false, 10, 2},   {2.5, false, 10, 1}, {2.5, true, 10, 1},
        {0, false, 6.5, 0.5}, {0, true, 6.5, 1.5}, {0, false, -5, 0},   {1, true, 50, 2},
        {0.5, false, 9, 1},   {2, true, inf, 0},   {0, false, -inf, 0},
    };
    for (const auto &c : cases) {
        // Keyframes that map time to cx one to one over the loop's range.
        Annotation a = animatedRect({key(0, 0), key(100, 100)});
        a.animLoop = AnimLoopSpec{2, c.count, c.alternate, 0};
        EXPECT_NEAR(a.interpolatedKeyframe(c.t)->cx, c.mapped, 1e-9)
            << "count " << c.count << " alternate " << c.alternate << " t " << c.t;
    }
    Annotation delayed = animatedRect({key(0, 0), key(100, 100)});
    delayed.animTIn = 3;
    // The range begins at animTIn plus the delay, 3 + 1 = 4. Time 4.5 is still in the first cycle
    // and stays 4.5, while time 0 shows the range's start, 4.
    delayed.animLoop = AnimLoopSpec{2, 0, false, 1};
    EXPECT_NEAR(delayed.interpolatedKeyframe(4.5)->cx, 4.5, 1e-9);
    EXPECT_NEAR(delayed.interpolatedKeyframe(0)->cx, 4, 1e-9);

    Annotation tiny = animatedRect({key(0, 0), key(100, 100)});
    tiny.animLoop = AnimLoopSpec{0.0001, 0, false, 0};
    EXPECT_NEAR(tiny.interpolatedKeyframe(50)->cx, 50, 1e-9) << "period too short: ignored";
}

// An endless loop has no cycle at t = +infinity; it shows the last keyframe, never NaN.
TEST(KeyframeEvaluation, EndlessLoopAtInfinityShowsTheLastKeyframe) {
    for (bool alternate : {false, true}) {
        Annotation a = animatedRect({key(0, 0), key(1, 100)});
        // The first keyframe keeps opacity 1, so reading 0.5 below shows that the last keyframe
        // was taken.
        a.animKeys[1].opacity = 0.5;
        a.animLoop = AnimLoopSpec{2, 0, alternate, 0};
        const auto k = a.interpolatedKeyframe(std::numeric_limits<double>::infinity());
        ASSERT_TRUE(k);
        EXPECT_EQ(k->cx, 100);
        EXPECT_EQ(k->opacity, 0.5);
        const Annotation s = a.animated(std::numeric_limits<double>::infinity());
        EXPECT_FALSE(std::isnan(s.start.x()) || std::isnan(s.opacity));
    }
}

TEST(KeyframeEvaluation, FadeFactor) {
    Annotation a = animatedRect({});
    a.animTIn = 2;
    a.animFadeIn = 0.5;
    EXPECT_EQ(a.fadeFactor(2), 0);
    // A quarter second into a half second fade gives 0.25 / 0.5 = 0.5. The fade-out mirrors this,
    // counting back from animTOut: (10 − 9.5) / 1 = 0.5.
    EXPECT_EQ(a.fadeFactor(2.25), 0.5);
    EXPECT_EQ(a.fadeFactor(3), 1);
    a.animFadeOut = 1;
    EXPECT_EQ(a.fadeFactor(100), 1) << "animTOut -1: no fade-out";
    a.animTOut = 10;
    EXPECT_EQ(a.fadeFactor(9.5), 0.5);
}

TEST(KeyframeEvaluation, MakeKeyframeCapturesEveryParameter) {
    Annotation a = animatedRect({});
    a.lineWidth = 7;
    const AnimKeyframe k = a.makeKeyframe(4, 1.5);
    EXPECT_EQ(k.t, 4);
    EXPECT_EQ(k.cx, 0);
    EXPECT_EQ(k.scale, 1.5);
    // Parameters still at their default are captured too, such as outlineBlur at 0. Adding a
    // parameter to the captured set changes this count and the one in the sync test below.
    EXPECT_EQ(k.params.size(), 32u);
    EXPECT_EQ(k.params.at("lineWidth"), 7);
    EXPECT_EQ(k.params.at("outlineBlur"), 0);
}

TEST(KeyframeEvaluation, SyncRewritesOnlyAgreeingStaticParams) {
    Annotation a = animatedRect({key(0, 0), key(1, 0)});
    a.fillOpacity = 0.9;
    a.strokeOpacity = 0.8;
    a.lineWidth = 5;
    a.animKeys[0].params = {{"fillOpacity", 0.5}, {"strokeOpacity", 0.5}, {"lineWidth", 1}};
    // The two fillOpacity values differ by 0.00005, which counts as agreeing, so both become the
    // annotation's 0.9. The strokeOpacity values differ by 0.1, which counts as real variation, so
    // both stay although the name is not in animatedParams.
    a.animKeys[1].params = {{"fillOpacity", 0.50005}, {"strokeOpacity", 0.6}, {"lineWidth", 2}};
    a.animatedParams = {"lineWidth"};
    a.syncStaticParamsToKeyframes();
    for (const auto &k : a.animKeys) {
        EXPECT_EQ(k.params.at("fillOpacity"), 0.9);
        EXPECT_EQ(k.params.at("fontSize"), 24) << "missing everywhere: added";
        EXPECT_EQ(k.params.size(), 32u);
    }
    EXPECT_EQ(a.animKeys[0].params.at("strokeOpacity"), 0.5);
    EXPECT_EQ(a.animKeys[1].params.at("strokeOpacity"), 0.6);
    EXPECT_EQ(a.animKeys[1].params.at("lineWidth"), 2) << "animated: untouched";
}
