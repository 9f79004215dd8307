// Where the keyframe strip puts diamonds and spans, and which span a click selects.
#include "kit/inspector/KeyStripGeometry.h"

#include <gtest/gtest.h>

using namespace pictavo;

TEST(KeyStripGeometry, DiamondsAndSpans) {
    const KeyStripGeometry g({0, 1, 3}, QRectF(0, 0, 244, 40));
    // The keys spread over the width less 2% at both ends: 4.88 is 2% of 244. The key at 1, a
    // third of the way from 0 to 3, lands at 4.88 + 234.24 / 3 = 82.96.
    EXPECT_NEAR(g.xOf(0), 4.88, 1e-9);
    EXPECT_NEAR(g.xOf(1), 82.96, 1e-9);
    EXPECT_NEAR(g.xOf(3), 239.12, 1e-9);
    ASSERT_EQ(g.spanCount(), 2);
    // A span keeps 9 clear of the diamonds at its ends: 4.88 + 9 = 13.88 and 82.96 - 9 = 73.96.
    EXPECT_NEAR(g.spanRect(0).left(), 13.88, 1e-9);
    EXPECT_NEAR(g.spanRect(0).right(), 73.96, 1e-9);
    EXPECT_NEAR(g.spanRect(1).left(), 91.96, 1e-9);
    EXPECT_NEAR(g.spanRect(1).right(), 230.12, 1e-9);
    EXPECT_EQ(g.spanRect(1).top(), 6);
    EXPECT_EQ(g.spanRect(1).height(), 14);
}

TEST(KeyStripGeometry, DegenerateKeys) {
    struct Case {
        const char *what;
        std::vector<double> keys;
        int spans;
        double firstX;
    };
    const Case cases[] = {
        {"no keys", {}, 0, 122},
        {"one key sits in the middle", {2}, 0, 122},
        {"equal times sit in the middle", {1, 1}, 1, 122},
    };
    for (const Case &c : cases) {
        const KeyStripGeometry g(c.keys, QRectF(0, 0, 244, 40));
        EXPECT_EQ(g.spanCount(), c.spans) << c.what;
        // Without keys there is no keys[0] to look up, so only the span checks apply.
        if (!c.keys.empty()) {
            EXPECT_EQ(g.xOf(c.keys[0]), c.firstX) << c.what;
        }
        EXPECT_EQ(g.spanAt({135, 13}), c.spans ? 0 : -1) << c.what;
    }
    // Two keys at the same time: one span 8 wide, 9 right of the centre.
    const KeyStripGeometry same({1, 1}, QRectF(0, 0, 244, 40));
    // Both diamonds sit at 122, so the span starts at 122 + 9 = 131. Trimming 9 from both ends
    // would give a negative width; the minimum of 8 keeps it clickable.
    EXPECT_EQ(same.spanRect(0), QRectF(131, 6, 8, 14));
}

TEST(KeyStripGeometry, ClickTolerance) {
    const KeyStripGeometry g({0, 1, 3}, QRectF(0, 0, 244, 40));
    struct Case {
        const char *what;
        QPointF p;
        int span;
    };
    // Span 1 starts at x = 91.96 and y = 6. The tolerance is larger upwards than sideways: 2.999
    // above still hits, while 3 to the left misses.
    const Case cases[] = {
        {"inside span 0", {40, 13}, 0},
        {"2 left of span 1", {91.96 - 1.999, 13}, 1},
        {"3 above span 1", {150, 3.001}, 1},
        {"4 above span 1 misses", {150, 1.9}, -1},
        {"3 left of span 1 misses", {91.96 - 3, 13}, -1},
        {"below the spans, on the numbers", {150, 30}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(g.spanAt(c.p), c.span) << c.what;
}
