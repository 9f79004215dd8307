#include "document/ValueRanges.h"
#include "document/Annotation.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;
namespace R = ValueRanges;

namespace {

json rangeBase(int tool) {
    return {{"tool", tool}, {"start", {0, 0}}, {"end", {100, 40}}, {"color", {1, 0, 0, 1}}};
}

// Both readers: the tree's, and the text's (which walks the members in one pass).
std::vector<Annotation> readBothForms(const json &j) {
    return {Annotation::fromJson(j), Annotation::fromJsonText(j.dump())};
}

double rangedField(const Annotation &a, std::string_view key) {
    static const std::map<std::string_view, double Annotation::*> members{
        {"lineWidth", &Annotation::lineWidth},
        {"outlineWidth", &Annotation::outlineWidth},
        {"outline2Width", &Annotation::outline2Width},
        {"fontSize", &Annotation::fontSize},
        {"cornerRadius", &Annotation::cornerRadius},
        {"textBoxPadX", &Annotation::textBoxPadX},
        {"widthEnd", &Annotation::widthEnd},
        {"letterSpacing", &Annotation::letterSpacing},
        {"counterScale", &Annotation::counterScale},
        {"fillBlur", &Annotation::fillBlur},
        {"waveAmplitude", &Annotation::waveAmplitude},
        {"halftoneDotSize", &Annotation::halftoneDotSize},
    };
    return a.*members.at(key);
}

} // namespace

// A file may hold any size the reader's coordinate bound lets through; what comes back is held
// to what the drawing can take, and the markers below zero keep their meaning.
TEST(ValueRanges, ReadingHoldsSizesToWhatCanBeDrawn) {
    struct Case {
        const char *key;
        double stored, read;
    } cases[] = {
        {"outlineWidth", 1e6, R::outline.ceiling()},
        {"outline2Width", 9e6, R::outline.ceiling()},
        {"lineWidth", 5e6, R::stroke.ceiling()},
        {"fontSize", 1e7, R::fontSize.ceiling()},
        {"cornerRadius", -3, 0},
        {"cornerRadius", 1e7, R::objectCorner.ceiling()},
        {"textBoxPadX", 1e6, R::boxPad.ceiling()},
        {"textBoxPadX", -1, -1}, // the default padding
        {"widthEnd", 0, 0},      // no tapering
        {"letterSpacing", 5, 2},
        {"fillBlur", 1e5, R::paintBlur.ceiling()},
        {"waveAmplitude", 1e6, R::wave.ceiling()},
        {"halftoneDotSize", 1e6, R::halftoneDot.ceiling()},
    };
    for (const Case &c : cases) {
        json j = rangeBase(1);
        j[c.key] = c.stored;
        for (const Annotation &a : readBothForms(j))
            EXPECT_EQ(rangedField(a, c.key), c.read) << c.key << " " << c.stored;
    }
    // Counts and the sizes keyframes give at their times are held the same way.
    Annotation stored(Tool::star, {0, 0}, {50, 50}, Color::rgba(0, 0, 0, 1));
    stored.starPoints = 9999;
    stored.polygonSides = -40;
    stored.animKeys = {stored.makeKeyframe(0, 1)};
    stored.animKeys[0].params = {{"outlineWidth", 1e6}, {"other", 1e6}};
    for (const Annotation &a : readBothForms(json(stored.toJson()))) {
        EXPECT_EQ(a.starPoints, std::int64_t(R::starPoints.ceiling()));
        EXPECT_EQ(a.polygonSides, 0); // never negative; below three it draws as a triangle
        ASSERT_EQ(a.animKeys.size(), 1u);
        EXPECT_EQ(a.animKeys[0].params.at("outlineWidth"), R::outline.ceiling());
        EXPECT_EQ(a.animKeys[0].params.at("other"), 1e6); // not a ranged value
    }
}

// What the app's own controls can make reads back exactly: a slider's reach on the largest
// canvas, a counter scaled down with its group, typed font sizes beyond the slider.
TEST(ValueRanges, ValuesAValidDocumentHoldsReadBackUnchanged) {
    const double side = R::largestCanvasSide;
    struct Case {
        const char *key;
        double value;
    } cases[] = {
        {"outlineWidth", R::outline.sliderMaximum(side)},
        {"lineWidth", R::stroke.sliderMaximum(side)},
        {"lineWidth", R::widthStart.sliderMaximum(side)},
        {"fontSize", R::fontSize.sliderMaximum(side)},
        {"fontSize", 2.5},
        {"cornerRadius", R::boxRadius.sliderMaximum(side)},
        {"textBoxPadX", R::boxPad.sliderMaximum(side)},
        {"counterScale", 0.05},
        {"letterSpacing", -0.5},
        {"widthEnd", R::widthEnd.sliderMaximum(side)},
        {"halftoneDotSize", R::halftoneDot.sliderMaximum(side)},
    };
    for (const Case &c : cases) {
        json j = rangeBase(1);
        j[c.key] = c.value;
        for (const Annotation &a : readBothForms(j))
            EXPECT_EQ(rangedField(a, c.key), c.value) << c.key;
    }
}

TEST(ValueRanges, FirstNonFiniteNamesTheKey) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    Annotation a(Tool::text, {0, 0}, {10, 10}, Color::rgba(0, 0, 0, 1));
    EXPECT_FALSE(R::firstNonFinite(a));
    a.outlineWidth = inf;
    EXPECT_EQ(R::firstNonFinite(a), "outlineWidth");
    a.outlineWidth = 2;
    a.end = {nan, 3};
    EXPECT_EQ(R::firstNonFinite(a), "end");
    a.end = {10, 10};
    a.animKeys.push_back(a.makeKeyframe(0, 1));
    a.animKeys[0].params["fontSize"] = -inf;
    EXPECT_EQ(R::firstNonFinite(a), "animKeys");
}
