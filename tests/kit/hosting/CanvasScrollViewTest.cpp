#include "kit/hosting/CanvasScrollView.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

class RecordingCanvas : public QWidget {
public:
    std::vector<QPoint> presses;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent *e) override { presses.push_back(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

struct HostFixture : ::testing::Test {
    CanvasScrollView view;
    RecordingCanvas *canvas = new RecordingCanvas;
    QWidget *overlay = new QWidget;
    bool space = false;
    void SetUp() override {
        canvas->resize(400, 300);
        view.setCanvas(canvas);
        view.setOverlay(overlay);
        view.hooks.spaceHeld = [this] { return space; };
        view.resize(1000, 700);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
};

} // namespace

TEST_F(HostFixture, SmallCanvasSitsInTheMiddleLargeOneScrolls) {
    EXPECT_EQ(canvas->pos(), QPoint(300, 200)) << "a bounds origin of (−300, −200)";
    canvas->resize(1500, 300);
    QCoreApplication::processEvents();
    EXPECT_LE(canvas->x(), 0);
    EXPECT_EQ(canvas->y(), (view.viewport()->height() - 300) / 2);
}

TEST_F(HostFixture, MatPressesReachTheCanvasUnlessPanning) {
    const QPoint mat(50, 50);
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, view.viewport()->mapTo(&view, mat));
    ASSERT_EQ(canvas->presses.size(), 1u);
    EXPECT_EQ(canvas->presses[0], mat - QPoint(300, 200)) << "in the canvas's own coordinates";
    EXPECT_EQ(canvas->releases, 1);

    space = true;
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, view.viewport()->mapTo(&view, mat));
    EXPECT_EQ(canvas->presses.size(), 1u) << "a Space-held click stays with the scroll view";
}

TEST_F(HostFixture, OverlayCoversTheViewportAndNeverTakesTheMouse) {
    EXPECT_EQ(overlay->geometry(), view.viewport()->geometry());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    view.resize(800, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), view.viewport()->geometry());
    // A press on the canvas under the overlay lands on the canvas.
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {},
                      canvas->mapTo(&view, QPoint(10, 10)));
    ASSERT_EQ(canvas->presses.size(), 1u);
    EXPECT_EQ(canvas->presses[0], QPoint(10, 10));
}
