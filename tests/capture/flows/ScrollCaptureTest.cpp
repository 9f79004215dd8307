// The scrolling capture's run against a simulated screen: a page under the area that the wheel
// moves 50 rows a notch until its end.
#include "capture/flows/ScrollCapture.h"

#include "../../kit/SourceLanguage.h"

#include <QTest>
#include <gtest/gtest.h>

#include "FlowsWait.h"
#include <random>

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

    SimulatedPage(int width, int rows, int visible)
        : page(width, rows, QImage::Format_RGB32), visibleRows(visible) {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> grey(0, 255);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x) {
                const int v = grey(rng);
                page.setPixel(x, y, qRgb(v, 255 - v, v / 2));
            }
    }

    ScrollCapture::Environment environment() {
        ScrollCapture::Environment env;
        env.captureRect = [this](const QRectF &) -> QImage {
            if (failing)
                throw std::runtime_error("no screen");
            return page.copy(0, offset, page.width(), visibleRows);
        };
        env.handle = [this](const CapturedImage &c) { handed.push_back(c); };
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

TEST(ScrollCapture, UntrustedOrFailingScreensSayWhy) {
    const test::SourceLanguage japanese;
    SimulatedPage untrusted(200, 600, 200);
    untrusted.trusted = false;
    ScrollCapture::run(QRectF(0, 0, 200, 200), untrusted.environment());
    ASSERT_EQ(untrusted.toasts.size(), 1u);
    EXPECT_TRUE(untrusted.toasts[0].startsWith(
        QString::fromUtf8("スクロールキャプチャにはアクセシビリティ")));
    EXPECT_EQ(untrusted.scrolls, 0);

    SimulatedPage failing(200, 600, 200);
    failing.failing = true;
    ScrollCapture::run(QRectF(0, 0, 200, 200), failing.environment());
    FLOWS_WAIT((failing.toasts.size()) == (size_t(2)), 5000);
    EXPECT_EQ(failing.toasts[1], QString::fromUtf8("キャプチャに失敗しました"));
    EXPECT_TRUE(failing.handed.empty());
}
