// The scrolling capture scrolled by the user's hand (a desktop that lends no wheel), against a
// simulated screen whose page the test moves between the run's looks.
#include "capture/flows/ScrollCapture.h"

#include "../../kit/SourceLanguage.h"

#include <QTest>
#include <gtest/gtest.h>

#include "FlowsWait.h"
#include <random>

using namespace pictavo;

namespace {

struct HandScrolledPage {
    QImage page;
    int offset = 0;
    int visibleRows;
    int wheelTurns = 0;
    int pointerWarps = 0;
    std::vector<CapturedImage> handed;
    std::vector<QString> toasts;
    // The program's windows (the notice among them): taken off the screen and back, and the
    // pages read while they were on it.
    int hides = 0;
    int restores = 0;
    int capturesWithWindowsShown = 0;

    HandScrolledPage(int width, int rows, int visible)
        : page(width, rows, QImage::Format_RGB32), visibleRows(visible) {
        std::mt19937 rng(23);
        for (int y = 0; y < rows; ++y) {
            auto *line = reinterpret_cast<QRgb *>(page.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int v = int(rng() & 0xff);
                line[x] = qRgb(v, 255 - v, v / 3);
            }
        }
    }

    ScrollCapture::Environment environment() {
        ScrollCapture::Environment env;
        env.captureRect = [this](const QRectF &) {
            if (hides == restores)
                ++capturesWithWindowsShown;
            return page.copy(0, offset, page.width(), visibleRows);
        };
        env.hideOwnWindows = [this](const QRectF &) { ++hides; };
        env.restoreOwnWindows = [this] { ++restores; };
        env.handle = [this](const CapturedImage &c) { handed.push_back(c); };
        env.toast = [this](const QString &m, double) { toasts.push_back(m); };
        env.trusted = [] { return true; };
        env.warpPointer = [this](QPointF) { ++pointerWarps; };
        env.scrollDown = [this](int) { ++wheelTurns; };
        env.byHand = true;
        env.noticeMs = 400;
        return env;
    }

    // The user's scroll by `rows`, then time for the run to see it settle.
    void scrollBy(int rows) {
        offset = std::clamp(offset + rows, 0, page.height() - visibleRows);
        QTest::qWait(900);
    }

    // The stitched image holds page rows 0 ..< rows, in order, none twice.
    void expectPageRows(int rows) const {
        ASSERT_EQ(handed.size(), 1u);
        const QImage got = handed[0].cgImage.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.height(), rows);
        for (int y = 0; y < rows; ++y)
            for (int x : {30, 100, 170})
                ASSERT_EQ(got.pixel(x, y), page.pixel(x, y)) << "row " << y << " column " << x;
    }
};

} // namespace

// The user scrolls in steps of their own size, now and then by too little to measure or back
// up; the run neither turns a wheel nor moves the pointer, stitches each new picture, and ends
// with the user's stop.
TEST(ScrollCaptureByHand, StepsOfTheUsersOwnAreStitchedUntilTheStop) {
    const test::SourceLanguage japanese;
    HandScrolledPage screen(200, 1400, 300);
    ScrollCapture::run(QRectF(0, 0, 200, 300), screen.environment());
    QTest::qWait(1100); // the notice, then the first frame
    for (int rows : {120, 3, 90, -40, 150, 60})
        screen.scrollBy(rows);
    EXPECT_TRUE(screen.handed.empty()) << "the run ended before the user's stop";
    EXPECT_TRUE(ScrollCapture::stopByHand());
    FLOWS_WAIT(screen.handed.size() == 1u, 10000);
    // The furthest the page went down: 120 + 3 + 90 - 40 + 150 + 60 = 383 rows.
    screen.expectPageRows(383 + 300);
    EXPECT_EQ(screen.wheelTurns, 0);
    EXPECT_EQ(screen.pointerWarps, 0);
    // The notice went before the first page was read, and the windows came back at the end.
    EXPECT_EQ(screen.capturesWithWindowsShown, 0);
    EXPECT_EQ(screen.restores, 1);
    EXPECT_EQ(screen.toasts,
              std::vector<QString>{QString::fromUtf8(
                  "スクロールキャプチャ: この表示が消えたら範囲を手でスクロールしてください\n"
                  "止めるにはもう一度スクロールキャプチャを選びます")});
    // The stop is spent: there is no run left to stop.
    EXPECT_FALSE(ScrollCapture::stopByHand());
}

// The ends of a run by hand: a stop before any scroll hands on the first picture alone; a page
// scrolled and then left alone past the patience hands on what was stitched.
TEST(ScrollCaptureByHand, AStopBeforeAnyScrollOrALongStillnessEndsTheRun) {
    {
        HandScrolledPage screen(200, 900, 300);
        ScrollCapture::run(QRectF(0, 0, 200, 300), screen.environment());
        QTest::qWait(1100);
        EXPECT_TRUE(ScrollCapture::stopByHand());
        FLOWS_WAIT(screen.handed.size() == 1u, 10000);
        screen.expectPageRows(300);
    }
    {
        HandScrolledPage screen(200, 900, 300);
        ScrollCapture::Environment env = screen.environment();
        env.byHandPatienceMs = 1500;
        ScrollCapture::run(QRectF(0, 0, 200, 300), env);
        QTest::qWait(1100);
        screen.scrollBy(140);
        FLOWS_WAIT(screen.handed.size() == 1u, 10000);
        screen.expectPageRows(140 + 300);
        EXPECT_FALSE(ScrollCapture::stopByHand());
    }
}

// A run the wheel scrolls is not the user's to stop: the stop starts a new capture instead.
TEST(ScrollCaptureByHand, ARunTheWheelScrollsIsNotStoppedByHand) {
    HandScrolledPage screen(200, 900, 300);
    ScrollCapture::Environment env = screen.environment();
    env.byHand = false;
    env.scrollDown = [&screen](int notches) {
        ++screen.wheelTurns;
        screen.offset = std::min(screen.offset + 50 * notches, screen.page.height() - 300);
    };
    ScrollCapture::run(QRectF(0, 0, 200, 300), env);
    EXPECT_FALSE(ScrollCapture::stopByHand());
    FLOWS_WAIT(screen.handed.size() == 1u, 20000);
    screen.expectPageRows(900);
}
