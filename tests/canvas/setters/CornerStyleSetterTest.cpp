/*
 * Runs the live corner setter on a StyleCanvas and reads back the stored styles, radii, undo depth
 * and live update count. The setter takes a corner, a style and a radius, then an optional index
 * list; with std::nullopt the selection supplies the targets. A corner of -1 means all four, while
 * a style or radius of -1 leaves that value alone. Calls that find no fitting target must leave
 * the annotations and the undo stack as they were.
 */
#include "canvas/setters/CornerStyleSetter.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

using Styles = std::vector<std::int64_t>;
using Radii = std::vector<double>;

Annotation cornered(Tool tool, double radius = 8) {
    Annotation a = anno(tool);
    a.cornerRadius = radius;
    return a;
}

TEST(LiveCornerStyle, CornersStylesAndRadiiOfTheTargets) {
    struct Row {
        const char *what;
        Annotation annotation;
        // Out-of-range input lands on the last valid value instead of being refused: corner 7 acts
        // on corner 3, and style 9 is stored as 3.
        std::int64_t corner, style;
        double radius;
        Styles styles;
        Radii radii;
        double uniform;
    } rows[] = {
        {"all corners scooped, radii kept",
         cornered(Tool::rect),
         -1,
         2,
         -1,
         {2, 2, 2, 2},
         {8, 8, 8, 8},
         8},
        {"corner 7 is corner 3", cornered(Tool::rect), 7, 3, -1, {1, 1, 1, 3}, {8, 8, 8, 8}, 8},
        {"style 9 is style 3", cornered(Tool::callout), 0, 9, -1, {3, 1, 1, 1}, {8, 8, 8, 8}, 8},
        {"one radius stores all four",
         cornered(Tool::counter),
         1,
         -1,
         20,
         {1, 1, 1, 1},
         {8, 20, 8, 8},
         8},
        {"all radii set the uniform one",
         cornered(Tool::spotlight),
         -1,
         -1,
         12,
         {1, 1, 1, 1},
         {12, 12, 12, 12},
         12},
        {"a text keeps its styles", cornered(Tool::text), -1, 2, 5, {1, 1, 1, 1}, {5, 5, 5, 5}, 5},
    };
    for (const Row &r : rows) {
        StyleCanvas c;
        c.set({r.annotation}, {0});
        CornerStyleSetter::setLiveCornerStyle(c.styles, r.corner, r.style, r.radius, std::nullopt);
        EXPECT_EQ(c.at(0).cornerStyles, r.styles) << r.what;
        EXPECT_EQ(c.at(0).cornerRadii, r.radii) << r.what;
        // The uniform radius follows only a change to all corners. Radius 20 on corner 1 gives {8,
        // 20, 8, 8} and leaves it at 8, while 12 on all four moves it to 12.
        EXPECT_EQ(c.at(0).cornerRadius, r.uniform) << r.what;
        EXPECT_EQ(c.doc.undoStack.size(), 1u) << r.what;
        EXPECT_EQ(c.liveUpdates, 1) << r.what;
    }
}

TEST(LiveCornerStyle, TwoRectsChangeTogetherAndOneUndoRestoresBoth) {
    StyleCanvas c;
    c.set({cornered(Tool::rect, 6), cornered(Tool::ellipse), cornered(Tool::rect, 10)}, {0, 1, 2});
    CornerStyleSetter::setLiveCornerStyle(c.styles, -1, 2, -1, std::nullopt);
    EXPECT_EQ(c.at(0).cornerStyles, (Styles{2, 2, 2, 2}));
    EXPECT_EQ(c.at(2).cornerStyles, (Styles{2, 2, 2, 2}));
    EXPECT_EQ(c.at(2).cornerRadius, 10);
    EXPECT_TRUE(c.at(1).cornerStyles.empty()) << "an ellipse has no corners";
    ASSERT_EQ(c.doc.undoStack.size(), 1u);
    c.doc.undo();
    // Undo must bring back the empty list, not four default entries.
    EXPECT_TRUE(c.at(0).cornerStyles.empty());
    EXPECT_TRUE(c.at(2).cornerStyles.empty());
}

TEST(LiveCornerStyle, NoTargetMeansNoStep) {
    StyleCanvas c;
    c.set({cornered(Tool::rect), cornered(Tool::arrow), cornered(Tool::blur)});
    CornerStyleSetter::setLiveCornerStyle(c.styles, -1, 2, 4, std::nullopt);
    // Nothing is selected, and the given indices name an arrow, a blur and a place past the end,
    // so none of them is a target.
    CornerStyleSetter::setLiveCornerStyle(c.styles, -1, 2, 4, std::vector<std::int64_t>{1, 2, 9});
    EXPECT_TRUE(c.doc.undoStack.empty());
    EXPECT_EQ(c.liveUpdates, 0);
    EXPECT_TRUE(c.at(0).cornerStyles.empty());
}

TEST(LiveCornerStyle, GivenIndicesWithNothingSelectedAlsoSetTheNextRadius) {
    StyleCanvas c;
    c.set({cornered(Tool::rect), cornered(Tool::highlight)});
    CornerStyleSetter::setLiveCornerStyle(c.styles, -1, -1, 12, std::vector<std::int64_t>{1});
    EXPECT_EQ(c.at(1).cornerRadius, 12);
    EXPECT_TRUE(c.at(0).cornerRadii.empty());
    EXPECT_EQ(c.style().styleCornerRadius, 12);
    // With a selection the next annotation's radius stays.
    c.doc.setSelection({0});
    // The index list is the same as before, but annotation 0 is now selected, so the default stays
    // at 12 and does not become 30.
    CornerStyleSetter::setLiveCornerStyle(c.styles, -1, -1, 30, std::vector<std::int64_t>{1});
    EXPECT_EQ(c.style().styleCornerRadius, 12);
}

} // namespace
