#include "kit/theme/EditorTheme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace pictavo;

// Restyling code compares colours by identity to find shared roles; the aliases must be the
// same object, not an equal copy.
TEST(EditorThemeTest, AliasedRolesAreTheSameObject) {
    EXPECT_EQ(&EditorTheme::fieldBorder(), &EditorTheme::hair());
    EXPECT_EQ(&EditorTheme::chip(), &EditorTheme::field());
    EXPECT_NE(&EditorTheme::card(), &EditorTheme::titleBg()) << "equal values, separate roles";
}

TEST(EditorThemeTest, HairIsTranslucentWhite) {
    const QColor &h = EditorTheme::hair();
    EXPECT_EQ(h.red(), 255);
    EXPECT_NEAR(h.alphaF(), 0.08, 0.005);
    EXPECT_EQ(EditorTheme::text().alpha(), 255);
}

// A size of N points draws N device-independent pixels, whatever DPI the screen reports.
TEST(EditorThemeTest, FontsAreSizedInPixels) {
    const QFont &m = EditorTheme::mono();
    EXPECT_EQ(m.pixelSize(), 12);
    EXPECT_TRUE(QFontInfo(m).fixedPitch());
    QFontMetricsF metrics(m);
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("MMMM"));

    struct Case {
        double size;
        QFont::Weight weight;
    } cases[] = {{11, QFont::Normal}, {13, QFont::Medium}, {20, QFont::Bold}};
    for (const Case &c : cases) {
        QFont f = EditorTheme::font(c.size, c.weight);
        EXPECT_EQ(f.pixelSize(), int(c.size));
        EXPECT_EQ(f.weight(), c.weight);
    }
}
