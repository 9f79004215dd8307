// The repaints of windows while control requests come in: held while requests keep coming,
// never lost, never held past the limit, and not held at all without requests.
#include "control/server/RepaintPacing.h"

#include "EventuallyTrue.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

namespace pictavo {
namespace {

using test::eventuallyTrue;

class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect(), Qt::white);
        ++paints;
    }
};

class RepaintPacingTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 120);
        window.show();
        ASSERT_TRUE(eventuallyTrue([&] { return window.paints > 0; }));
        // Nothing left over from showing it.
        eventuallyTrue([] { return false; }, 50);
        window.paints = 0;
    }

    // Serves the event loop for `ms`.
    static void serve(int ms) { eventuallyTrue([] { return false; }, ms); }

    CountingWindow window;
};

TEST_F(RepaintPacingTest, ARepaintAskedForJustAfterARequestWaitsForTheQuietThenComes) {
    RepaintPacing pacing(400, 5000);
    pacing.requestHandled();
    window.update();
    QElapsedTimer clock;
    clock.start();
    serve(150);
    EXPECT_EQ(window.paints, 0);
    EXPECT_EQ(pacing.heldWindows(), 1);
    ASSERT_TRUE(eventuallyTrue([&] { return window.paints > 0; }, 5000));
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_EQ(pacing.heldWindows(), 0);
    // Once released the window asks for repaints as before.
    const int before = window.paints;
    serve(450);
    window.update();
    EXPECT_TRUE(eventuallyTrue([&] { return window.paints > before; }, 100));
}

TEST_F(RepaintPacingTest, RequestsThatNeverPauseStillSeeTheirEditsPaintedAtTheLimit) {
    RepaintPacing pacing(150, 300);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        pacing.requestHandled();
        window.update();
        serve(10);
    }
    // Every 300 ms at the latest, whatever the load lets the timers keep.
    EXPECT_GE(window.paints, 3);
}

TEST_F(RepaintPacingTest, WithoutRequestsARepaintIsNotHeld) {
    RepaintPacing pacing(400, 5000);
    pacing.requestHandled();
    serve(500); // the request is long past
    window.update();
    EXPECT_TRUE(eventuallyTrue([&] { return window.paints > 0; }, 100));
    EXPECT_EQ(pacing.heldWindows(), 0);
}

TEST_F(RepaintPacingTest, AWindowClosedWhileHeldIsForgotten) {
    RepaintPacing pacing(200, 5000);
    auto *other = new CountingWindow;
    other->resize(100, 100);
    other->show();
    ASSERT_TRUE(eventuallyTrue([&] { return other->paints > 0; }));
    pacing.requestHandled();
    other->update();
    window.update();
    serve(50);
    EXPECT_EQ(pacing.heldWindows(), 2);
    delete other;
    EXPECT_TRUE(eventuallyTrue([&] { return window.paints > 0; }, 2000));
    EXPECT_EQ(pacing.heldWindows(), 0);
}

} // namespace
} // namespace pictavo
