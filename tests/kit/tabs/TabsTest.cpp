/*
 * Drives the inspector's tabs from the width of one cell up to a bar wired to its panels. Clicks
 * go to the bar's cells and the tests record what is reported back, because a click reports to the
 * owner while a select() from code stays silent. The container tests add the layout height and the
 * notification posted when the shown panel changes.
 */
#include "kit/tabs/FramingFillTabs.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/tabs/TabCellMetrics.h"
#include "kit/tabs/TabPanelContainer.h"

#include "platform/NotificationCenter.h"

#include "EventuallyTrue.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

class FixedPanel : public QWidget {
public:
    explicit FixedPanel(int h) : h_(h) {}
    QSize sizeHint() const override { return {100, h_}; }

private:
    int h_;
};

// Counts the heightChanged posts made during its lifetime. The observer captures this, so the
// counter must stay where it was built, and the destructor has to remove the observer before the
// object goes.
struct PostCounter {
    int posts = 0;
    NotificationCenter::Token token = NotificationCenter::shared().addObserver(
        TabPanelContainer::heightChanged, [this](const Notification &) { ++posts; });
    ~PostCounter() { NotificationCenter::shared().removeObserver(token); }
};

} // namespace

TEST(TabsTest, TwoDotsWidenATabBy23) {
    EXPECT_EQ(TabCellMetrics::width(40.2, 2) - TabCellMetrics::width(40.2, 0), 23);
    EXPECT_EQ(TabCellMetrics::width(40.2, 0), 63);
    InspectorTabBar::Cell cell(QStringLiteral("Art"));
    const int plain = cell.sizeHint().width();
    cell.setDots({Qt::red, Qt::blue});
    // The title's measured width has a fraction that depends on the font, and rounding up after
    // adding the dots can move the difference by one pixel.
    EXPECT_GE(cell.sizeHint().width() - plain, 23);
    EXPECT_LE(cell.sizeHint().width() - plain, 24) << "the ceiling joins title and dots";
}

TEST(TabsTest, BarSelection) {
    InspectorTabBar bar({"A", "B", "C"}, 240, false);
    std::vector<int> reports;
    bar.onSelect = [&](int i) { reports.push_back(i); };
    bar.show();
    QTest::mouseClick(bar.cells()[0], Qt::LeftButton);
    EXPECT_EQ(reports, std::vector<int>{0}) << "the selected tab reports again";
    bar.select(2);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(bar.cells()[2]->on);
    bar.setButtonHidden(1, true);
    EXPECT_EQ(reports.size(), 1u) << "hiding an unselected tab only hides it";
    // Tab 2 is the selected one here, so hiding it forces a new selection, and that is reported,
    // unlike select(2) above.
    bar.setButtonHidden(2, true);
    EXPECT_EQ(reports, (std::vector<int>{0, 0})) << "moved to the first visible tab";
    // Indices outside the bar are ignored, both past the end and negative.
    bar.setButtonHidden(7, true);
    bar.setDots(-1, {Qt::red});
    EXPECT_EQ(bar.cells()[0]->width() + 6, 240) << "one visible cell takes the inner width";
}

TEST(TabsTest, ContainerShowsSizesAndPosts) {
    PostCounter counter;
    auto *footer = new FixedPanel(20);
    TabPanelContainer c({new FixedPanel(100), new FixedPanel(40)}, 200, footer, 14);
    c.show(0);
    EXPECT_EQ(c.height(), 100 + 14 + 20);
    EXPECT_EQ(footer->y(), 114);
    EXPECT_EQ(counter.posts, 1);
    for (int bad : {0, -1, 2})
        c.show(bad);
    EXPECT_EQ(counter.posts, 1) << "same, negative or past-the-end indices change nothing";
    c.show(1);
    EXPECT_FALSE(c.isAnimating()) << "not in a shown window: immediate";
    EXPECT_EQ(c.height(), 40 + 14 + 20);
    EXPECT_EQ(counter.posts, 2);

    QWidget window;
    // Declared after its parent window, so it is destroyed first; in the other order the window
    // would delete a child that lives on the stack. It also exists before window.show(), which
    // makes it visible along with the window.
    TabPanelContainer inWindow({new FixedPanel(100), new FixedPanel(40)}, 200, nullptr, 0, &window);
    window.show();
    inWindow.show(0);
    EXPECT_FALSE(inWindow.isAnimating()) << "the first show never animates";
    inWindow.show(1);
    EXPECT_TRUE(inWindow.isAnimating());
    ASSERT_EVENTUALLY_EQ(inWindow.height(), 40, 1000);
}

TEST(TabsTest, FillTabsReportToPanelsThenOwner) {
    std::vector<std::string> order;
    // The callback captures this pointer by reference and reads it when a tab is reported, so it
    // must be assigned by then. The single entry after the click shows that construction reports
    // nothing, and "shown 2" that the panel has switched before the owner hears of it.
    FramingFillTabs *tabs = nullptr;
    tabs = new FramingFillTabs(new FixedPanel(50), new FixedPanel(60), new FixedPanel(70),
                               new FixedPanel(80), 268, nullptr, [&](int i) {
                                   order.push_back("owner " + std::to_string(i) + " shown " +
                                                   std::to_string(tabs->container()->shownIndex()));
                               });
    EXPECT_EQ(tabs->container()->shownIndex(), 0);
    QTest::mouseClick(tabs->tabBar()->cells()[2], Qt::LeftButton);
    EXPECT_EQ(order, std::vector<std::string>{"owner 2 shown 2"});
    tabs->select(3);
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(tabs->container()->shownIndex(), 3);
    delete tabs;
}
