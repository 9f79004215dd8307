/*
 * Checks two segment choosers, one capsule shaped and one with an arrow under its tabs, by
 * clicking at computed points and collecting what onSelect reports. In both, a click reports an
 * index only when it changes the selection, while select() clamps its index and stays silent.
 * Geometry is read back after each step, so the expected numbers depend on the sizes given at
 * construction or by resize().
 */
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/choosers/CapsuleSegmentedControl.h"

#include "EventuallyTrue.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {
// The pictures are plain white, as the tests depend on how many there are and not on what they
// show.
std::vector<QPixmap> icons(int n) {
    std::vector<QPixmap> out;
    for (int i = 0; i < n; ++i) {
        QPixmap pm(12, 12);
        pm.fill(Qt::white);
        out.push_back(pm);
    }
    return out;
}
} // namespace

TEST(CapsuleSegmentedControlTest, ClicksReportOnlyChanges) {
    // Three segments share a width of 90, so each is 30 wide: x 10 falls in segment 0 and x 60 is
    // the first point of segment 2.
    CapsuleSegmentedControl c(icons(3), {}, 90, 24, std::nullopt);
    std::vector<int> reports;
    c.onSelect = [&](int i) { reports.push_back(i); };
    c.show();
    EXPECT_EQ(c.separatorBoundaries(), std::vector<int>{2});
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_TRUE(reports.empty()) << "the selected segment's click calls nothing";
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(60, 12));
    EXPECT_EQ(reports, std::vector<int>{2}) << "the 1|2 boundary belongs to 2";
    c.select(1);
    EXPECT_EQ(c.separatorBoundaries(), std::vector<int>{});
    // 9 is past the end and is clamped to 2. Neither select() call nor the disabled click below
    // adds a report.
    c.select(9);
    EXPECT_EQ(c.selectedIndex(), 2);
    c.setEnabledForClicks(false);
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(reports.size(), 1u);
}

TEST(CapsuleSegmentedControlTest, NoImagesStillOneSegmentAndZeroWidthIgnoresClicks) {
    CapsuleSegmentedControl c({}, {}, 0, 24, 4.0);
    EXPECT_EQ(c.segmentCount(), 1);
    int reports = 0;
    c.onSelect = [&](int) { ++reports; };
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(reports, 0);
}

TEST(BubbleTabPanelTest, SelectionAndArrow) {
    BubbleTabPanel b;
    b.resize(240, 48);
    b.setSegments(QStringList{"A", "B", "C"}, {});
    std::vector<int> reports;
    b.onSelect = [&](int i) { reports.push_back(i); };
    b.show();
    // The arrow stands at the middle of an equal share of the width, not of the cell: 240 / 3 / 2
    // = 40, while cell 0 is centred on 42.
    EXPECT_DOUBLE_EQ(b.arrowX(), 40);
    // Cells: (240 − 8 − 4) / 3 = 76 wide, 2 apart.
    EXPECT_EQ(b.cellFrame(1), QRectF(82, 4, 76, 32));
    QTest::mouseClick(&b, Qt::LeftButton, {}, b.cellFrame(0).center().toPoint());
    EXPECT_TRUE(reports.empty());
    QTest::mouseClick(&b, Qt::LeftButton, {}, b.cellFrame(2).center().toPoint());
    EXPECT_EQ(reports, std::vector<int>{2});
    // The target changes with the click, but the arrow itself travels there, so its position is
    // polled.
    EXPECT_DOUBLE_EQ(b.arrowTargetX(), 200);
    ASSERT_EVENTUALLY_EQ(b.arrowX(), 200.0, 1000);

    b.select(-3, false);
    EXPECT_EQ(b.selectedIndex(), 0);
    EXPECT_DOUBLE_EQ(b.arrowX(), 40) << "unanimated select moves at once";
    EXPECT_EQ(reports.size(), 1u) << "select() is silent";
}

TEST(BubbleTabPanelTest, IconSegmentsRebuildOnlyOnCountChange) {
    BubbleTabPanel b;
    b.resize(240, 48);
    b.setSegments(icons(3), QStringList{"a", "b", "c"});
    b.select(2, false);
    b.setSegments(icons(3), QStringList{"x", "y", "z"});
    EXPECT_EQ(b.selectedIndex(), 2) << "same count: untouched";
    b.setSegments(icons(2), {});
    EXPECT_EQ(b.segmentCount(), 2);
    EXPECT_EQ(b.selectedIndex(), 1) << "selection clamped to the new last segment";
    // A single cell has no gaps to give up, so it is 240 − 8 = 232 wide and the arrow stands at
    // 120.
    b.setSegments(QStringList{"only"}, {});
    EXPECT_EQ(b.cellFrame(0), QRectF(4, 4, 232, 32));
    EXPECT_DOUBLE_EQ(b.arrowX(), 120);
}
