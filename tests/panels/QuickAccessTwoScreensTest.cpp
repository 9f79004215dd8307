// Cards and pins with two screens side by side (the offscreen platform configured from
// two-screens.json, registered as its own test in CMakeLists.txt).
#include "panels/QuickAccessSlots.h"

#include "QuickAccessFixture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class QuickAccessTwoScreens : public QuickAccessTest {
protected:
    void SetUp() override {
        if (QGuiApplication::screens().size() < 2)
            GTEST_SKIP() << "needs two screens: run with "
                            "QT_QPA_PLATFORM=offscreen:configfile=tests/panels/two-screens.json";
        QuickAccessTest::SetUp();
    }
    static QRect slotOn(const QScreen *screen, int k) {
        return QuickAccessSlots::slotFrame(QRectF(screen->availableGeometry()),
                                           QGuiApplication::primaryScreen()->geometry().height(), k)
            .toRect();
    }
};

TEST_F(QuickAccessTwoScreens, ANewCardAndTheEarlierOnesFollowThePointersScreen) {
    QScreen *left = QGuiApplication::screens()[0];
    QScreen *right = QGuiApplication::screens()[1];
    QCursor::setPos(400, 400);
    ASSERT_EQ(QuickAccessOverlay::hostScreen(), left);
    QuickAccessOverlay *first = QuickAccessOverlay::show(qaCapture(Qt::red));
    QuickAccessOverlay *second = QuickAccessOverlay::show(qaCapture(Qt::green));
    EXPECT_EQ(first->panel()->geometry(), slotOn(left, 1));
    EXPECT_EQ(second->panel()->geometry(), slotOn(left, 0));

    QCursor::setPos(2000, 500);
    ASSERT_EQ(QuickAccessOverlay::hostScreen(), right);
    QuickAccessOverlay *third = QuickAccessOverlay::show(qaCapture(Qt::blue));
    EXPECT_EQ(third->panel()->geometry(), slotOn(right, 0));
    EXPECT_EQ(second->panel()->geometry(), slotOn(right, 1));
    EXPECT_EQ(first->panel()->geometry(), slotOn(right, 2));
    // The right screen's lower-left corner: 20 in from its left edge, 36 above its bottom.
    EXPECT_EQ(third->panel()->geometry().left(), 1460);
    EXPECT_EQ(third->panel()->geometry().bottom() + 1, 900 - 36);

    // Off every screen the primary screen holds the cards.
    QCursor::setPos(-500, -500);
    EXPECT_EQ(QuickAccessOverlay::hostScreen(), QGuiApplication::primaryScreen());
}

TEST_F(QuickAccessTwoScreens, APinOpensInsideTheScreenUnderThePointer) {
    QCursor::setPos(2700, 120); // near the right screen's top-right corner
    PinnedWindow::pinned().push_back(PinnedWindow::create(qaCapture(Qt::darkBlue, {400, 300})));
    const QRect frame = PinnedWindow::pinned().back()->panel()->geometry();
    EXPECT_EQ(frame.size(), QSize(400, 300));
    EXPECT_TRUE(QGuiApplication::screens()[1]->availableGeometry().contains(frame))
        << frame.x() << "," << frame.y();
}

} // namespace
