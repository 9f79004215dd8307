/*
 * Checks the arithmetic behind the HTML edit sheet without opening one: preview size and zoom, the
 * width an edit is rendered at, the two timing fields and the title. Each test passes a bare
 * annotation and typed or measured values to a function and compares the result. The tables
 * concentrate on the fallbacks and limits.
 */
#include "editor/html/HTMLEditSheetLayout.h"

#include "document/Annotation.h"
#include "foundation/Localization.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

Annotation htmlObject(double renderW, double renderH, double duration = 0) {
    Annotation a(Tool::object, QPointF(0, 0), QPointF(100, 100), Color::rgba(0, 0, 0));
    a.htmlSource = "<div>x</div>";
    a.htmlRenderW = renderW;
    a.htmlRenderH = renderH;
    a.htmlDuration = duration;
    a.htmlFPS = 24;
    return a;
}

TEST(HTMLEditSheetLayout, PreviewSizesAndZoom) {
    using HTMLEditSheetLayout::preview;
    // rectW and rectH are the measured rectangle, empty when there is none. They count only
    // without a recorded render: the first row's 10 x 10 is ignored in favour of 1640 x 400, and
    // with neither the page is 400 x 200.
    struct Case {
        const char *name;
        Annotation a;
        std::optional<double> rectW, rectH;
        // zoom fits the page into 820 pixels, so 8200 wide gives 0.1. engineZoom stops at 0.25,
        // the smallest factor Qt WebEngine takes, and the page is then wider than its view.
        double cssW, cssH, zoom, engineZoom;
        // The view is at most 820 wide and between 100 and 520 high: a height of 60 is raised to
        // 100 and one of 5000 is cut to 520.
        int viewW, viewH;
    } cases[] = {
        {"wide render halves", htmlObject(1640, 400), 10, 10, 1640, 400, 0.5, 0.5, 820, 200},
        {"narrow raised to 40", htmlObject(30, 300), {}, {}, 40, 300, 1, 1, 40, 300},
        {"no height, no rectangle", htmlObject(0, 0), {}, {}, 400, 200, 1, 1, 400, 200},
        {"measured rectangle", htmlObject(0, 0), 300, 60, 300, 60, 1, 1, 300, 100},
        {"very tall is capped", htmlObject(500, 5000), {}, {}, 500, 5000, 1, 1, 500, 520},
        {"very wide scrolls", htmlObject(8200, 100), {}, {}, 8200, 100, 0.1, 0.25, 820, 100},
    };
    for (const Case &c : cases) {
        const auto p = preview(c.a, c.rectW, c.rectH);
        EXPECT_DOUBLE_EQ(p.cssW, c.cssW) << c.name;
        EXPECT_DOUBLE_EQ(p.cssH, c.cssH) << c.name;
        EXPECT_DOUBLE_EQ(p.zoom, c.zoom) << c.name;
        EXPECT_DOUBLE_EQ(p.engineZoom, c.engineZoom) << c.name;
        EXPECT_EQ(p.viewW, c.viewW) << c.name;
        EXPECT_EQ(p.viewH, c.viewH) << c.name;
    }
}

TEST(HTMLEditSheetLayout, ApplyWidthTakesOffThePadding) {
    Annotation a = htmlObject(300, 40, 1);
    a.htmlPadX = 50; // the page was 200 wide, its movie 300
    // The factor is 150 / 300 = 0.5, so both paddings take 2 x 50 x 0.5 = 50 off the 150.
    EXPECT_DOUBLE_EQ(HTMLEditSheetLayout::applyWidth(a, 150), 100); // drawn at half size
    a.htmlRenderW = 0;
    // Without a render width the padding counts in full: 150 - 100.
    EXPECT_DOUBLE_EQ(HTMLEditSheetLayout::applyWidth(a, 150), 50);
    EXPECT_DOUBLE_EQ(HTMLEditSheetLayout::applyWidth(a, std::nullopt), 300);
    // 60 - 100 would be negative, so the result is held at the same 40 the preview uses as its
    // smallest width.
    EXPECT_DOUBLE_EQ(HTMLEditSheetLayout::applyWidth(a, 60), 40);
}

TEST(HTMLEditSheetLayout, TimingFieldsFallBackAndClamp) {
    const Annotation animated = htmlObject(100, 100, 2.5);
    struct Case {
        const char *duration, *fps;
        double expectedDuration, expectedFPS;
    } cases[] = {
        {"abc", "", 2.5, 24},       {"45", "2", 30, 5},      {"0.01", "120", 0.1, 60},
        {" 3 ", "29.97", 3, 29.97}, {"inf", "nan", 2.5, 24},
    };
    // Text that is no finite number falls back to the object's own 2.5 s and 24 fps, and "inf"
    // counts as such instead of being cut to the maximum. Numbers are held to 0.1 to 30 s and 5 to
    // 60 fps, and spaces around them are ignored.
    for (const Case &c : cases) {
        const auto t = HTMLEditSheetLayout::timing(animated, c.duration, c.fps);
        EXPECT_DOUBLE_EQ(t.duration, c.expectedDuration) << c.duration;
        EXPECT_DOUBLE_EQ(t.fps, c.expectedFPS) << c.fps;
    }
    // A still ignores both fields, even though "5" and "50" are within range: it keeps duration 0
    // and its own rate.
    const auto still = HTMLEditSheetLayout::timing(htmlObject(100, 100, 0), "5", "50");
    EXPECT_EQ(still.duration, 0);
    EXPECT_EQ(still.fps, 24);
}

TEST(HTMLEditSheetLayout, TitlesTellAnimationFromStill) {
    EXPECT_EQ(HTMLEditSheetLayout::title(true), LE("HTMLアニメーションを編集"));
    EXPECT_EQ(HTMLEditSheetLayout::title(false), LE("HTMLオブジェクトを編集"));
    // The lines above would still pass if both titles were translated to the same words; this one
    // would not.
    EXPECT_NE(HTMLEditSheetLayout::title(true), HTMLEditSheetLayout::title(false));
}

} // namespace
} // namespace pictavo
