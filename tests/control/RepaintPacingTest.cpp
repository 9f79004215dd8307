// The repaints of windows while control requests come in: held while requests keep coming,
// never lost, never held past the limit, and not held at all without requests.
#include "control/server/RepaintPacing.h"

#include "EventuallyTrue.h"
#include "TimerMark.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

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

    // The pacing's clock: it stands still unless the test moves it.
    RepaintPacing::Clock clock() {
        return [this] { return now; };
    }
    // Serves the event loop until the pacing has looked at its held windows again: its release
    // timer, started at a hold `releaseMs` ahead, is a coarse one (which may come up to 5 % late)
    // and so is due before a mark a millisecond after those 5 %.
    static void waitForALook(int releaseMs) {
        test::TimerMark looked(std::chrono::milliseconds(releaseMs + releaseMs / 20 + 1));
        ASSERT_EVENTUALLY(looked.fired(), 60000);
    }

    CountingWindow window;
    qint64 now = 0;
};

TEST_F(RepaintPacingTest, ARepaintAskedForJustAfterARequestWaitsForTheQuietThenComes) {
    RepaintPacing pacing(400, 5000, nullptr, clock());
    pacing.requestHandled();
    window.update();
    ASSERT_EVENTUALLY(pacing.heldWindows() == 1, 5000);
    // A millisecond short of the quiet the window is still held when the pacing looks again.
    now = 399;
    waitForALook(400);
    EXPECT_EQ(window.paints, 0);
    EXPECT_EQ(pacing.heldWindows(), 1);
    now = 400;
    ASSERT_EVENTUALLY(window.paints > 0, 5000);
    EXPECT_EQ(pacing.heldWindows(), 0);
    // Once released the window asks for repaints as before: with the clock standing still, a
    // repaint held now would never come.
    const int before = window.paints;
    now = 10000;
    window.update();
    ASSERT_EVENTUALLY(window.paints > before, 5000);
    EXPECT_EQ(pacing.heldWindows(), 0);
}

TEST_F(RepaintPacingTest, RequestsThatNeverPauseStillSeeTheirEditsPaintedAtTheLimit) {
    RepaintPacing pacing(150, 300, nullptr, clock());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int before = window.paints;
        const qint64 heldAt = now;
        pacing.requestHandled();
        window.update();
        ASSERT_EVENTUALLY(pacing.heldWindows() == 1, 5000);
        // Requests every 10 ms up to a millisecond short of the limit: still held.
        while (now < heldAt + 299) {
            now = std::min(now + 10, heldAt + 299);
            pacing.requestHandled();
        }
        waitForALook(150);
        EXPECT_EQ(window.paints, before);
        // At the limit it is painted although the requests go on.
        now = heldAt + 300;
        pacing.requestHandled();
        ASSERT_EVENTUALLY(window.paints > before, 5000);
        EXPECT_EQ(pacing.heldWindows(), 0);
    }
}

TEST_F(RepaintPacingTest, WithoutRequestsARepaintIsNotHeld) {
    RepaintPacing pacing(400, 5000, nullptr, clock());
    pacing.requestHandled();
    now = 400; // the quiet is over
    window.update();
    // The clock stands still: a repaint held now would never come.
    ASSERT_EVENTUALLY(window.paints > 0, 5000);
    EXPECT_EQ(pacing.heldWindows(), 0);
}

TEST_F(RepaintPacingTest, AWindowClosedWhileHeldIsForgotten) {
    RepaintPacing pacing(200, 5000, nullptr, clock());
    auto *other = new CountingWindow;
    other->resize(100, 100);
    // Apart from the window, so that neither its showing nor its closing exposes the window.
    other->move(window.frameGeometry().right() + 200, window.frameGeometry().bottom() + 200);
    other->show();
    ASSERT_TRUE(eventuallyTrue([&] { return other->paints > 0; }));
    pacing.requestHandled();
    other->update();
    window.update();
    ASSERT_EVENTUALLY(pacing.heldWindows() == 2, 5000);
    delete other;
    now = 200;
    ASSERT_EVENTUALLY(window.paints > 0, 5000);
    EXPECT_EQ(pacing.heldWindows(), 0);
}

} // namespace
} // namespace pictavo
