/*
 * Checks the scroll stitcher against pages whose geometry is known in advance. Random pages are
 * cut into frames at chosen offsets, with an optional fixed footer and slight noise, so the right
 * shift, footer height or stitched picture follows from arithmetic. Two neighbouring frames,
 * turned grey, go to the footer and shift measurements; the stitching tests then feed each such
 * pair, with the newer colour frame, to one Stitch and finish it with the last accepted frame.
 * Column sampling and the seam mask are checked on their own.
 */
#include "capture/flows/ScrollStitcher.h"

#include <gtest/gtest.h>
#include <random>

using namespace pictavo;
using namespace pictavo::ScrollStitcher;

namespace {

// A page of random grey pixels (no two regions alike), `rows` tall.
QImage stitchPage(int width, int rows, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> grey(20, 235);
    QImage page(width, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int v = grey(rng);
            // Blue is a scrambled copy of v: v = 100 gives 700 % 256 = 188. A result put together
            // from grey values instead of the frames' colours would therefore miss the page.
            line[x] = qRgb(v, v, (v * 7) % 256);
        }
    }
    return page;
}

// What the screen shows with the page scrolled to `offset`: C content rows and a fixed footer,
// with a little sensor-like noise.
QImage stitchFrame(const QImage &page, int offset, int content, const QImage &footer,
                   std::mt19937 &noise) {
    // A null footer has height 0, so the frame is then content rows only and the footer loop does
    // nothing.
    QImage frame(page.width(), content + footer.height(), QImage::Format_RGB32);
    // Rows are copied raw, so offset + content must not exceed the page's height, and the footer
    // must be as wide as the page.
    for (int y = 0; y < content; ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(page.constScanLine(offset + y)), page.width(),
                    reinterpret_cast<QRgb *>(frame.scanLine(y)));
    for (int y = 0; y < footer.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(footer.constScanLine(y)), page.width(),
                    reinterpret_cast<QRgb *>(frame.scanLine(content + y)));
    // The generator comes in by reference and runs on from frame to frame, so even two frames at
    // the same offset differ slightly.
    std::uniform_int_distribution<int> jitter(-1, 1);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb c = frame.pixel(x, y);
            // Blue can need the clamp: v = 73 gives 511 % 256 = 255, which a jitter of +1 would
            // push out of range.
            const auto j = [&](int v) { return std::clamp(v + jitter(noise), 0, 255); };
            frame.setPixel(x, y, qRgb(j(qRed(c)), j(qGreen(c)), j(qBlue(c))));
        }
    return frame;
}

// Mean absolute difference per colour channel, over the size of a; b must be at least as large,
// and a must not be empty.
double stitchMeanError(const QImage &a, const QImage &b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST(ScrollStitcher, SampledColumnsKeepAMarginAndAtMostAFewHundred) {
    EXPECT_TRUE(sampleColumns(0).empty());
    EXPECT_TRUE(sampleColumns(1).empty() == false); // margin 0: the one column
    EXPECT_EQ(sampleColumns(10), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    const auto wide = sampleColumns(2560);
    EXPECT_EQ(wide.front(), 24);
    EXPECT_LT(wide.back(), 2560 - 24);
    // Columns 24 to 2535 are 2512 candidates, so at most about one in ten may be kept.
    EXPECT_LE(wide.size(), 260u);
    EXPECT_EQ(sampleColumns(448)[1] - sampleColumns(448)[0], 2);
}

TEST(ScrollStitcher, SeamMaskRampsFromNothingToAll) {
    EXPECT_FALSE(gradientMask(0).has_value());
    // A single row has no span to ramp over, so it counts as fully on.
    EXPECT_EQ(gradientMask(1)->pixelColor(3, 0).red(), 255);
    const QImage m = *gradientMask(3);
    EXPECT_EQ(m.size(), QSize(8, 3));
    EXPECT_EQ(qGray(m.pixel(0, 0)), 0);
    // Halfway to 255 is 127.5, cut down to 127.
    EXPECT_EQ(qGray(m.pixel(0, 1)), 127);
    EXPECT_EQ(qGray(m.pixel(7, 2)), 255);
}

TEST(ScrollStitcher, FootersAreFoundBoundedAndIgnoredWhenThin) {
    const QImage page = stitchPage(300, 2000, 1);
    std::mt19937 noise(2);
    struct Case {
        int footerRows;
        int frameHeight;
        int usable;
    };
    // At 300 rows a footer counts from 8 rows up and is capped at 100, a third of the frame.
    for (const Case &c : {Case{40, 300, 40}, Case{8, 300, 8}, Case{7, 300, 0}, Case{0, 300, 0},
                          Case{120, 300, 100}}) {
        // At least one row is drawn and then cut to size; with 0 footer rows the copy is empty and
        // the frame is all content.
        const QImage footer =
            stitchPage(300, std::max(c.footerRows, 1), 99).copy(0, 0, 300, c.footerRows);
        const int content = c.frameHeight - c.footerRows;
        const GrayFrame a = gray(stitchFrame(page, 0, content, footer, noise));
        const GrayFrame b = gray(stitchFrame(page, 100, content, footer, noise));
        const int detected = detectFooter(a, b);
        // The bound is 300 - 200 = 100 rows at most. Detection may report more, as only the usable
        // height is pinned exactly.
        EXPECT_GE(detected, std::min(c.footerRows, c.frameHeight - 2 * c.frameHeight / 3))
            << c.footerRows;
        EXPECT_EQ(usableFooter(detected, c.frameHeight), c.usable) << c.footerRows;
    }
}

TEST(ScrollStitcher, ShiftIsMeasuredOrRefusedWhereItCannotBe) {
    const QImage page = stitchPage(400, 3000, 3);
    std::mt19937 noise(4);
    const QImage noFooter;
    struct Case {
        const char *name;
        int height;
        int shift;
        std::optional<double> expected;
    };
    // A shift of 230 leaves just 70 of 300 rows in common and must still be found, while no
    // movement gives no value rather than 0.
    const Case cases[] = {
        {"a notch", 300, 50, 50.0},
        {"two notches", 300, 100, 100.0},
        {"odd", 300, 73, 73.0},
        {"most of the frame", 300, 230, 230.0},
        {"no movement", 300, 0, std::nullopt},
        {"96 rows are too few", 96, 20, std::nullopt},
        {"97 rows suffice", 97, 20, 20.0},
    };
    for (const Case &c : cases) {
        const GrayFrame a = gray(stitchFrame(page, 500, c.height, noFooter, noise));
        const GrayFrame b = gray(stitchFrame(page, 500 + c.shift, c.height, noFooter, noise));
        const std::optional<double> dy = findScroll(a, b, 0);
        ASSERT_EQ(dy.has_value(), c.expected.has_value()) << c.name;
        if (dy) {
            EXPECT_NEAR(*dy, *c.expected, 0.5) << c.name;
        }
    }
    // A footer that leaves 96 content rows: nothing can be measured.
    const GrayFrame a = gray(stitchFrame(page, 0, 200, noFooter, noise));
    const GrayFrame b = gray(stitchFrame(page, 30, 200, noFooter, noise));
    EXPECT_FALSE(findScroll(a, b, 104).has_value());
    // Footer rows come off before the limit applies: 200 - 103 = 97 rows suffice, as in the table
    // above.
    EXPECT_TRUE(findScroll(a, b, 103).has_value());
}

TEST(ScrollStitcher, PageCutAtKnownShiftsComesBackWholeWithItsFooterOnce) {
    const int width = 400, content = 260;
    const QImage page = stitchPage(width, 3000, 5);
    const QImage footer = stitchPage(width, 40, 77);
    std::mt19937 noise(6);
    const std::vector<int> shifts{110, 50, 165, 100, 73, 150, 3};
    std::vector<QImage> frames{stitchFrame(page, 0, content, footer, noise)};
    int offset = 0;
    for (int s : shifts)
        frames.push_back(stitchFrame(page, offset += s, content, footer, noise));

    // The footer height is fixed when the Stitch is built, so it has to be measured from the first
    // pair before any frame is added.
    Stitch stitch(frames[0], detectFooter(gray(frames[0]), gray(frames[1])));
    EXPECT_EQ(stitch.footer(), 40);
    size_t last = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (!stitch.add(gray(frames[i - 1]), gray(frames[i]), frames[i]))
            break; // the 3-row step: the end of the page
        last = i;
    }
    // Frame i is reached by shift i - 1, so with seven shifts the last accepted frame is number 6,
    // at offset 648.
    EXPECT_EQ(last, shifts.size() - 1);
    const QImage result = *stitch.finish(frames[last]);
    const int scrolled = 110 + 50 + 165 + 100 + 73 + 150;
    // 260 content rows, 648 scrolled and one footer of 40 make 948.
    ASSERT_EQ(result.height(), content + scrolled + 40);
    QImage truth(width, result.height(), QImage::Format_RGB32);
    for (int y = 0; y < content + scrolled; ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(page.constScanLine(y)), width,
                    reinterpret_cast<QRgb *>(truth.scanLine(y)));
    for (int y = 0; y < 40; ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(footer.constScanLine(y)), width,
                    reinterpret_cast<QRgb *>(truth.scanLine(content + scrolled + y)));
    // Jitter of one step either way averages about 0.67 a channel, whereas unrelated rows differ
    // by about 72 in red and green, so a misplaced stretch shows clearly.
    EXPECT_LE(stitchMeanError(result.convertToFormat(QImage::Format_RGB32), truth), 2.0);
}

TEST(ScrollStitcher, StitchingStopsGrowingPastTheRowLimit) {
    const int width = 120, content = 400;
    // The page must outlast the loop: frames reach down to offset + 400, so full() has to turn
    // true within 85 steps, at offset 25500.
    const QImage page = stitchPage(width, 26000, 8);
    std::mt19937 noise(9);
    const QImage noFooter;
    QImage previous = stitchFrame(page, 0, content, noFooter, noise);
    Stitch stitch(previous, 0);
    int offset = 0, steps = 0;
    while (!stitch.full()) {
        const QImage next = stitchFrame(page, offset += 300, content, noFooter, noise);
        const int before = stitch.addedRows();
        ASSERT_TRUE(stitch.add(gray(previous), gray(next), next)) << offset;
        // Each step adds exactly what moved: never half a row more from a guessed neighbour.
        EXPECT_EQ(stitch.addedRows() - before, 300) << offset;
        previous = next;
        ++steps;
    }
    // The step that crossed the limit stays.
    EXPECT_GT(stitch.contentHeight() + stitch.addedRows(), maximumRows);
    // Without the last 300 rows the total is within the limit, so full() turned true on the very
    // step that crossed it.
    EXPECT_LE(stitch.contentHeight() + stitch.addedRows() - 300, maximumRows);
    EXPECT_EQ(stitch.finish(previous)->height(), content + 300 * steps);
}
