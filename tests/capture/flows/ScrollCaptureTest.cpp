// The scrolling capture's run against a simulated screen: a page under the area that the wheel
// moves 50 rows a notch until its end.
#include "capture/flows/ScrollCapture.h"

#include "../../kit/SourceLanguage.h"
#include "capture/flows/ScrollStitcher.h"
#include "platform/Dispatch.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "FlowsWait.h"
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <thread>

using namespace pictavo;

namespace {

struct SimulatedPage {
    QImage page;
    int offset = 0;
    int visibleRows;
    bool failing = false;
    int scrolls = 0;
    int rowsPerNotch = 50;
    int largestStep = 0;
    std::vector<CapturedImage> handed;
    std::vector<QString> toasts;
    bool trusted = true;
    // The program's windows: taken off the screen and back, and the pages read while they
    // were on it.
    int hides = 0;
    int restores = 0;
    int capturesWithWindowsShown = 0;
    bool windowsShown() const { return hides == restores; }

    SimulatedPage(int width, int rows, int visible)
        : page(width, rows, QImage::Format_RGB32), visibleRows(visible) {
        std::mt19937 rng(11);
        for (int y = 0; y < rows; ++y) {
            auto *line = reinterpret_cast<QRgb *>(page.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int v = int(rng() & 0xff);
                line[x] = qRgb(v, 255 - v, v / 2);
            }
        }
    }

    ScrollCapture::Environment environment() {
        ScrollCapture::Environment env;
        env.captureRect = [this](const QRectF &) -> QImage {
            if (windowsShown())
                ++capturesWithWindowsShown;
            if (failing)
                throw std::runtime_error("no screen");
            return page.copy(0, offset, page.width(), visibleRows);
        };
        env.handle = [this](const CapturedImage &c) { handed.push_back(c); };
        env.hideOwnWindows = [this](const QRectF &) { ++hides; };
        env.restoreOwnWindows = [this] { ++restores; };
        env.toast = [this](const QString &m, double) { toasts.push_back(m); };
        env.trusted = [this] { return trusted; };
        env.warpPointer = [](QPointF) {};
        env.scrollDown = [this](int notches) {
            ++scrolls;
            const int before = offset;
            offset = std::min(offset + rowsPerNotch * notches, page.height() - visibleRows);
            largestStep = std::max(largestStep, offset - before);
        };
        return env;
    }
};

} // namespace

TEST(ScrollCapture, NotchesFitJustOverHalfTheAreaAtTheMeasuredRowsPerNotch) {
    struct Case {
        int areaRows, lastRows, lastNotches, notches;
    };
    for (const Case &c : {Case{480, 0, 1, 1},     // nothing measured yet: one notch
                          Case{480, 135, 1, 1},   // a terminal's five lines a notch
                          Case{1000, 135, 1, 4},  //
                          Case{600, 100, 2, 6},   // 50 rows a notch
                          Case{300, 50, 1, 3},    //
                          Case{5000, 1, 1, 100}}) // a tiny notch is not turned without end
        EXPECT_EQ(ScrollCapture::notchesFor(c.areaRows, c.lastRows, c.lastNotches), c.notches)
            << c.areaRows << " " << c.lastRows;
}

TEST(ScrollCapture, PageIsStitchedToItsEndOrHandedOnAsOneFrame) {
    const test::SourceLanguage japanese;
    const char *scrolling = "スクロールキャプチャ中… 終端で自動停止します";
    struct Case {
        const char *name;
        int pageRows;
        int visible;
        int rowsPerNotch;
        int expectedRows;
    };
    const Case cases[] = {
        {"a page four screens long", 1200, 300, 50, 1200},
        {"a notch of 135 rows under a 300-row area", 1500, 300, 135, 1500},
        {"nothing to scroll", 300, 300, 50, 300},
        {"too short to measure", 400, 90, 50, 90},
    };
    for (const Case &c : cases) {
        SimulatedPage screen(200, c.pageRows, c.visible);
        screen.rowsPerNotch = c.rowsPerNotch;
        ScrollCapture::run(QRectF(0, 0, 200, c.visible), screen.environment());
        FLOWS_WAIT((screen.handed.size()) == (size_t(1)), 20000);
        EXPECT_EQ(screen.handed[0].cgImage.height(), c.expectedRows) << c.name;
        EXPECT_EQ(screen.handed[0].pointSize, QSizeF(200, c.expectedRows)) << c.name;
        if (c.expectedRows == c.pageRows) {
            const QImage got = screen.handed[0].cgImage.convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(got.pixel(100, c.pageRows - 1), screen.page.pixel(100, c.pageRows - 1))
                << c.name;
            EXPECT_EQ(got.pixel(50, c.pageRows / 2), screen.page.pixel(50, c.pageRows / 2))
                << c.name;
        }
        EXPECT_EQ(screen.toasts, (std::vector<QString>{QString::fromUtf8(scrolling)})) << c.name;
        // Past the first notch no step moves more than 0.55 of the area: enough stays to match.
        EXPECT_LE(screen.largestStep, std::max(double(c.rowsPerNotch), c.visible * 0.55)) << c.name;
    }
}

// A page longer than thirty steps: thirty matches are stitched, and the wheel turns once more
// after the thirtieth (31 turns in all); the frame that turn brings is left out.
TEST(ScrollCapture, AtMostThirtyMatchesAfterAThirtyFirstTurn) {
    SimulatedPage screen(120, 6000, 200);
    ScrollCapture::run(QRectF(0, 0, 120, 200), screen.environment());
    FLOWS_WAIT((screen.handed.size()) == (size_t(1)), 40000);
    // One notch of 50 rows first, then two notches (100 rows) a step.
    const int rows = 200 + 50 + 29 * 100;
    EXPECT_EQ(screen.scrolls, 31);
    EXPECT_EQ(screen.offset, 50 + 30 * 100);
    ASSERT_EQ(screen.handed[0].cgImage.height(), rows);
    const QImage got = screen.handed[0].cgImage.convertToFormat(QImage::Format_RGB32);
    for (int y : {0, rows / 2, rows - 1})
        EXPECT_EQ(got.pixel(60, y), screen.page.pixel(60, y)) << y;
}

TEST(ScrollCapture, UntrustedOrFailingScreensSayWhy) {
    const test::SourceLanguage japanese;
    SimulatedPage untrusted(200, 600, 200);
    untrusted.trusted = false;
    ScrollCapture::run(QRectF(0, 0, 200, 200), untrusted.environment());
    ASSERT_EQ(untrusted.toasts.size(), 1u);
    EXPECT_TRUE(untrusted.toasts[0].startsWith(
        QString::fromUtf8("スクロールキャプチャには入力操作の許可")));
    EXPECT_EQ(untrusted.scrolls, 0);

    SimulatedPage failing(200, 600, 200);
    failing.failing = true;
    ScrollCapture::run(QRectF(0, 0, 200, 200), failing.environment());
    FLOWS_WAIT((failing.toasts.size()) == (size_t(2)), 5000);
    EXPECT_EQ(failing.toasts[1], QString::fromUtf8("キャプチャに失敗しました"));
    EXPECT_TRUE(failing.handed.empty());
}

TEST(ScrollCapture, CancelledRunStopsScrollingAndHandsNothingOn) {
    const test::SourceLanguage japanese;
    SimulatedPage screen(200, 3000, 300);
    ScrollCapture::Environment env = screen.environment();
    env.cancelled = [&screen] { return screen.scrolls >= 2; };
    ScrollCapture::run(QRectF(0, 0, 200, 300), env);
    QTest::qWait(2000);
    EXPECT_EQ(screen.scrolls, 2);
    EXPECT_TRUE(screen.handed.empty());
    EXPECT_EQ(screen.toasts.size(), 1u); // the opening one only
}

// The grey copies, the shift search and the composition of large frames run on the pool: the
// main thread, which reads the screen and turns the wheel, goes over none of the frames' rows
// itself, while the same stitching done here goes over thousands. Nor does it wait for the pool:
// every piece of the work is held until the main loop has turned meanwhile.
TEST(ScrollCapture, ImageWorkOfLargeFramesLeavesTheMainThreadFree) {
    SimulatedPage screen(2560, 1440 * 4, 1440);
    screen.rowsPerNotch = 700;
    ScrollCapture::Environment env = screen.environment();
    // The screen's pictures are cut before the run: reading the screen is main-thread work,
    // and here it should cost nothing.
    std::map<int, QImage> shown;
    for (int offset = 0; offset < 1440 * 3; offset += 700)
        shown[offset] = screen.page.copy(0, offset, 2560, 1440);
    shown[1440 * 3] = screen.page.copy(0, 1440 * 3, 2560, 1440);
    bool callsOnMain = true;
    env.captureRect = [&](const QRectF &) {
        callsOnMain = callsOnMain && Dispatch::isMainThread();
        return shown.at(screen.offset);
    };
    // Each piece waits on the pool until the main loop has turned twice since it began. A main
    // thread that waited for the piece could not turn it: the watchdog lets the piece go after
    // 20 s, and says so.
    struct Held {
        std::atomic<int> mainTurns{0}, pieces{0};
        std::atomic<bool> waitedFor{false};
    };
    const auto held = std::make_shared<Held>();
    env.imageWorkBegins = [held] {
        ++held->pieces;
        const int seen = held->mainTurns.load();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (held->mainTurns.load() < seen + 2 && !held->waitedFor) {
            if (std::chrono::steady_clock::now() > giveUp)
                held->waitedFor = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [held] { ++held->mainTurns; });
    turns.start(1);
    const std::uint64_t rowsBefore = ScrollStitcher::rowsWorkedOnThisThread();
    ScrollCapture::run(QRectF(0, 0, 2560, 1440), env);
    FLOWS_WAIT(screen.handed.size() == 1, 120000);
    turns.stop();
    EXPECT_EQ(ScrollStitcher::rowsWorkedOnThisThread() - rowsBefore, 0u)
        << "frame rows worked on the main thread";
    EXPECT_GT(held->pieces.load(), 0);
    EXPECT_FALSE(held->waitedFor) << "the main thread waited for the image work";
    EXPECT_TRUE(callsOnMain);
    EXPECT_EQ(screen.handed[0].cgImage.height(), 1440 * 4);

    // The same stitching on this thread: the count sees it.
    const std::uint64_t rowsBeforeHere = ScrollStitcher::rowsWorkedOnThisThread();
    const QImage first = screen.page.copy(0, 0, 2560, 1440);
    ScrollStitcher::Stitch stitch(first, 0);
    for (int previousOffset = 0; previousOffset < 1440 * 3;) {
        const int offset = std::min(previousOffset + 700, 1440 * 3);
        const QImage previous = screen.page.copy(0, previousOffset, 2560, 1440);
        const QImage current = screen.page.copy(0, offset, 2560, 1440);
        ASSERT_TRUE(
            stitch.add(ScrollStitcher::gray(previous), ScrollStitcher::gray(current), current));
        previousOffset = offset;
    }
    ASSERT_TRUE(stitch.finish(screen.page.copy(0, 1440 * 3, 2560, 1440)).has_value());
    EXPECT_GE(ScrollStitcher::rowsWorkedOnThisThread() - rowsBeforeHere, std::uint64_t(1440 * 4));
}

// The program's windows over the area are off the screen for every page, from before the first
// one until the run has ended: stitched to the end, failing, or cancelled.
TEST(ScrollCapture, NoPageIsReadWhileTheProgramsWindowsAreOnTheScreen) {
    struct Case {
        const char *name;
        bool failing;
        bool cancel;
    } cases[] = {{"stitched", false, false}, {"failing", true, false}, {"cancelled", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedPage screen(200, 900, 300);
        screen.failing = c.failing;
        ScrollCapture::Environment env = screen.environment();
        if (c.cancel)
            env.cancelled = [&screen] { return screen.scrolls >= 2; };
        ScrollCapture::run(QRectF(0, 0, 200, 300), env);
        env = {}; // the run keeps its own copy
        FLOWS_WAIT(screen.restores == 1, 20000);
        EXPECT_EQ(screen.hides, 1);
        EXPECT_EQ(screen.capturesWithWindowsShown, 0);
        EXPECT_EQ(screen.handed.size(), c.failing || c.cancel ? 0u : 1u);
    }
}
