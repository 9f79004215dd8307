/*
 * Checks how an edited HTML object is written back and how its page is mapped onto the canvas for
 * conversion. Each test starts from the same padded object, whose content begins at (200, 60), and
 * changes its own copy through HTMLEditApply. The expected corners follow from keeping that
 * content in place while padding and size change around it.
 */
#include "editor/html/HTMLEditApply.h"

#include "document/Annotation.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// An animated object drawn at twice its render: 300 x 100 CSS px with 50 / 10 px padding,
// shown 600 x 200 points from (100, 40); drawn right to left, so start is not the top-left.
Annotation paddedObject() {
    // The corners span 600 x 200 points for a 300 x 100 render, so one CSS pixel covers two
    // points.
    Annotation a(Tool::object, QPointF(700, 240), QPointF(100, 40), Color::rgba(0, 0, 0));
    a.htmlSource = "<div>old</div>";
    a.htmlDuration = 2;
    a.htmlFPS = 24;
    a.htmlPadX = 50;
    a.htmlPadY = 10;
    a.htmlRenderW = 300;
    a.htmlRenderH = 100;
    a.videoObjectPath = "/clips/old.mov";
    a.imageOriginalPNG = QByteArray("old original");
    return a;
}

TEST(HTMLEditApply, AStillLosesItsPaddingAndKeepsItsContentsSpot) {
    Annotation a = paddedObject();
    HTMLEditApply::still(a, "<div>new</div>", QByteArray("png"), 200, 80, 30);
    // The old content began 2 x 50 and 2 x 10 points in.
    EXPECT_EQ(a.start, QPointF(200, 60));
    // The new 200 x 80 render counts one point per pixel from the kept corner; the old factor of
    // two is not carried over.
    EXPECT_EQ(a.end, QPointF(400, 140));
    EXPECT_EQ(a.htmlPadX, 0);
    EXPECT_EQ(a.htmlPadY, 0);
    EXPECT_EQ(a.htmlRenderW, 200);
    EXPECT_EQ(a.htmlRenderH, 80);
    // A duration of 0 is what marks a still, so the old movie's path has to go with it.
    EXPECT_EQ(a.htmlDuration, 0);
    EXPECT_EQ(a.htmlFPS, 30);
    EXPECT_EQ(a.htmlSource, "<div>new</div>");
    EXPECT_EQ(a.imagePNG, QByteArray("png"));
    EXPECT_FALSE(a.imageOriginalPNG.has_value());
    EXPECT_TRUE(a.videoObjectPath.isEmpty());
}

TEST(HTMLEditApply, AMovieGrowsAroundTheContentByItsNewPadding) {
    Annotation a = paddedObject();
    HTMLEditApply::animation(a, "<div>moving</div>", "/clips/new.mov", 340, 120, 20, 10, 1.5, 12);
    // The content's corner (200, 60) less the new padding of 20 and 10 gives (180, 50), and adding
    // the 340 x 120 movie gives the end, (520, 170).
    EXPECT_EQ(a.start, QPointF(180, 50));
    EXPECT_EQ(a.end, QPointF(520, 170));
    EXPECT_EQ(a.htmlPadX, 20);
    EXPECT_EQ(a.htmlPadY, 10);
    EXPECT_EQ(a.htmlRenderW, 340);
    EXPECT_EQ(a.htmlRenderH, 120);
    EXPECT_EQ(a.htmlDuration, 1.5);
    EXPECT_EQ(a.htmlFPS, 12);
    EXPECT_EQ(a.videoObjectPath, "/clips/new.mov");
}

TEST(HTMLEditApply, WithoutARecordedSizeThePaddingCountsInPoints) {
    Annotation a = paddedObject();
    // With no render size there is nothing to divide by, so the factor is 1: 100 + 50 and 40 + 10.
    a.htmlRenderW = 0;
    a.htmlRenderH = 0;
    HTMLEditApply::still(a, "x", QByteArray("png"), 10, 10, 30);
    EXPECT_EQ(a.start, QPointF(150, 50));
}

TEST(HTMLEditApply, ConversionMapsThePageOntoTheObjectsRectangle) {
    const Annotation a = paddedObject();
    // The scale is 600 / 300 = 2. The content is the render less both side paddings, 300 - 2 x 50
    // = 200, and the origin lies 50 x 2 and 10 x 2 points inside (100, 40).
    auto c = HTMLEditApply::conversion(a, {{"x", 100.0}, {"y", 40.0}, {"w", 600.0}});
    EXPECT_DOUBLE_EQ(c.scale, 2);
    EXPECT_DOUBLE_EQ(c.contentWidth, 200);
    EXPECT_EQ(c.origin, QPointF(200, 60));

    Annotation unsized = a;
    unsized.htmlRenderW = 0;
    // An empty rectangle counts x and y as 0, so the origin is the padding alone; the object's own
    // place on the canvas does not step in.
    c = HTMLEditApply::conversion(unsized, nlohmann::json::object());
    EXPECT_DOUBLE_EQ(c.scale, 1);
    EXPECT_DOUBLE_EQ(c.contentWidth, 400);
    EXPECT_EQ(c.origin, QPointF(50, 10));
}

} // namespace
} // namespace pictavo
