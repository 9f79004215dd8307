/*
 * Checks values that an annotation computes from its stored fields: corner radii, a text key for
 * the colour grade, and text style runs fitted to the text. Each test builds an annotation through
 * shape(), sets the fields concerned and compares the result, so no test depends on another.
 */
#include "document/Annotation.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {
TextStyleRun runOf(std::int64_t length) {
    TextStyleRun r;
    r.length = length;
    return r;
}
} // namespace

namespace {
Annotation shape(Tool t) {
    return Annotation(t, {0, 0}, {10, 10}, Color::rgba(0, 0, 0, 1));
}
} // namespace

TEST(AnnotationDerived, Corners) {
    Annotation r = shape(Tool::rect);
    r.cornerStyles = {1, 1, 1, 1};
    r.cornerRadii = {8, -1, 8, 8};
    r.cornerRadius = 8;
    // A radius of -1 stands for the shared cornerRadius. With 8 all four corners are equal; with 6
    // the second one differs and the corners count as live.
    EXPECT_FALSE(r.hasLiveCorners());
    r.cornerRadius = 6;
    EXPECT_TRUE(r.hasLiveCorners());
    r.cornerStyles = {1, 2, 1, 1};
    EXPECT_TRUE(r.hasLiveCorners());
    Annotation e = shape(Tool::ellipse);
    e.cornerStyles = {1, 2, 1, 1};
    EXPECT_FALSE(e.hasLiveCorners());

    Annotation u = shape(Tool::rect);
    EXPECT_FALSE(u.uniformCornerRadius());
    u.cornerRadii = {10, 10.4, 10, 9.6};
    EXPECT_EQ(u.uniformCornerRadius(), 10);
    u.cornerRadii = {10, 10.5, 10, 10};
    EXPECT_FALSE(u.uniformCornerRadius());
    u.cornerStyles = {0, 0, 0, 0};
    // The optional holds 0 here, which is not the same as the empty result above. Square styles
    // win over the unequal radii.
    EXPECT_EQ(u.uniformCornerRadius(), 0);

    Annotation t = shape(Tool::text);
    t.cornerRadius = 5;
    t.cornerRadii = {5.005, 5, 4.999, -1};
    t.filled = true;
    // Differences of 0.005 and less count as equal, so there are no separate radii to report.
    EXPECT_FALSE(t.textBoxLiveCornerRadii());
    t.cornerRadii = {5, 9, 5, -1};
    EXPECT_EQ(t.textBoxLiveCornerRadii(), (std::array<double, 4>{5, 9, 5, 5}));
    t.filled = false;
    EXPECT_FALSE(t.textBoxLiveCornerRadii());
}

TEST(AnnotationDerived, ClipColorKey) {
    Annotation a = shape(Tool::rect);
    EXPECT_EQ(a.clipColorKey(), QStringLiteral("0.0|1.0|1.0|0.0|"));
    a.clipColorCurve = {{0, 0}, {1, 1}};
    a.clipColorBrightness = 0.1;
    EXPECT_EQ(a.clipColorKey(), QStringLiteral("0.1|1.0|1.0|0.0|[0.0, 0.0];[1.0, 1.0]"));

    // Plain decimals keep their fractional part at every magnitude a grade holds; only tiny
    // values switch to the exponent form.
    struct Case {
        double value;
        const char *text;
    };
    for (const Case c :
         {Case{100000, "100000.0"}, Case{2500000, "2500000.0"}, Case{0.0001, "0.0001"},
          Case{-0.00025, "-0.00025"}, Case{0.00001, "1e-05"}, Case{-0.0, "-0.0"}}) {
        Annotation b = shape(Tool::rect);
        b.clipColorTemperature = c.value;
        b.clipColorCurve = {{c.value}};
        const std::string t = c.text;
        EXPECT_EQ(b.clipColorKey().toStdString(), "0.0|1.0|1.0|" + t + "|[" + t + "]");
    }
}

TEST(AnnotationDerived, NormalizedTextRuns) {
    struct Case {
        QString text;
        std::vector<std::int64_t> runs;
        std::vector<std::int64_t> expected;
    };
    // Lengths count UTF-16 units and must add up to the text's length. {3, 10} over five units is
    // cut to {3, 2}, a short last run is stretched, and runs of zero or less are dropped. The
    // emoji takes units 1 and 2, so a border at 2 would split it and moves to 3.
    const std::vector<Case> cases{
        {"abcde", {3, 10}, {3, 2}},
        {"abcde", {2}, {5}},
        {"abcde", {0, -2, 2}, {5}},
        {"abcde", {0}, {}},
        {QString::fromUtf8("a😀b"), {2, 2}, {3, 1}},
        {"", {2}, {}},
    };
    for (const auto &c : cases) {
        Annotation a = shape(Tool::text);
        a.text = c.text;
        for (auto n : c.runs)
            a.textRuns.push_back(runOf(n));
        std::vector<std::int64_t> got;
        for (const auto &r : a.normalizedTextRuns())
            got.push_back(r.length);
        EXPECT_EQ(got, c.expected) << c.text.toStdString();
    }
    Annotation wrapped = shape(Tool::text);
    wrapped.text = "abc";
    wrapped.textRuns = {runOf(3)};
    wrapped.textWrapWidth = 200;
    // A wrap width switches the runs off, even though this one covers the text exactly.
    EXPECT_TRUE(wrapped.normalizedTextRuns().empty());
}
