// The keyframe strip as a widget: a click near a span reports it; the selection stays the
// owner's.
#include "kit/inspector/IV2KeyStrip.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(IV2KeyStrip, ClicksReportSpans) {
    IV2KeyStrip strip;
    strip.keys = {0, 1, 3};
    strip.setFixedWidth(244);
    strip.show();
    std::vector<int> reported;
    strip.onSelectSegment = [&](int i) { reported.push_back(i); };
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(90, 13)); // 2 left of span 1
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(40, 3));  // 3 above span 0
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(40, 30)); // on the numbers
    EXPECT_EQ(reported, (std::vector<int>{1, 0}));
    EXPECT_EQ(strip.selectedSegment, 0) << "clicking does not move the selection";
    strip.keys.clear();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(122, 13));
    EXPECT_EQ(reported.size(), 2u) << "no keys, no spans";
}
