// Pictures a program draws among the text are held to the terminal's image budget.
#include "GraphicsTestSupport.h"

#include "terminal/graphics/PictureBudget.h"

#include <functional>
#include <gtest/gtest.h>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// A Sixel picture `width` × 96 of one colour register (`register`, defined as a grey of `level`
// percent), 6 rows of 16-point cells high.
std::string sixel(int width, int level) {
    std::string out = "\x1BPq#1;2;" + std::to_string(level) + ";" + std::to_string(level) + ";" +
                      std::to_string(level) + "#1";
    for (int band = 0; band < 16; ++band)
        out += "!" + std::to_string(width) + "~-";
    return out + "\x1B\\";
}

// The picture strips on the lines of a buffer, as their drawn widths, top to bottom.
std::vector<std::int64_t> stripWidths(Buffer &b) {
    std::vector<std::int64_t> out;
    for (std::int64_t i = 0; i < b.lines().count(); ++i)
        if (b.lines().hasLine(i) && b.lines()[i].hasImages())
            for (const auto &image : *b.lines()[i].images())
                out.push_back(image->pixelWidth());
    return out;
}

} // namespace

// An animation drawn in place, frame over frame, keeps at most the budget's worth of strips, and
// what stays is the newest frames: the last one whole.
TEST(PictureBudget, FramesDrawnInPlaceStayWithinTheBudget) {
    const std::int64_t frame = 200 * 96 * 4;
    GraphicsFixture f(80, 24, 3 * frame + frame / 2);
    for (int i = 0; i < 1000; ++i)
        f.feed("\x1B[H" + sixel(200, i % 100));
    EXPECT_LE(PictureBudget::totalBytes(f.t()), 3 * frame + frame / 2);
    EXPECT_GE(PictureBudget::totalBytes(f.t()), 3 * frame);
    Buffer &b = f.t().activeBuffer();
    // The six rows of the last frame each still hold its strip, the newest on the line.
    std::uint64_t newestBefore = 0;
    for (std::int64_t row = 0; row < 6; ++row) {
        const auto &images = b.lines()[b.yBase() + row].images();
        ASSERT_TRUE(images && !images->empty()) << "row " << row;
        const auto *last = dynamic_cast<const KittyImageStrip *>(images->back().get());
        ASSERT_TRUE(last);
        EXPECT_EQ(last->stripIndex(), row);
        EXPECT_GT(last->stamp(), newestBefore);
        newestBefore = last->stamp();
    }
    b.recalculateLinesWithImagesCount();
    EXPECT_EQ(b.linesWithImagesCount(), 6);
}

// Off the screen goes first, even when newer: a picture left on the alternate screen goes before
// an older one the normal screen still shows.
TEST(PictureBudget, PicturesOffTheScreenGoFirst) {
    // Six strips a picture, each 16 points high: 100, 150 and 200 points wide.
    const std::int64_t budget = (100 + 200) * 96 * 4;
    GraphicsFixture f(80, 24, budget);
    f.feed(sixel(100, 10) + "\r\n");      // on the normal screen, stays in view
    f.feed("\x1B[?47h" + sixel(150, 20)); // on the alternate screen
    f.feed("\x1B[?47l" + sixel(200, 30)); // back on the normal screen: over the budget
    std::vector<std::int64_t> normal(6, 100);
    normal.insert(normal.end(), 6, 200);
    EXPECT_EQ(stripWidths(f.t().normalBuffer()), normal);
    EXPECT_EQ(stripWidths(f.t().altBuffer()), std::vector<std::int64_t>{});
    EXPECT_EQ(PictureBudget::totalBytes(f.t()), budget);
}

namespace {

// Every picture the terminal holds, counted here rather than by the budget: the strips on the
// lines of both buffers (whatever made them) and the graphics protocol's stored images.
std::int64_t heldBytes(GraphicsFixture &f) {
    std::int64_t total = f.state().totalImageBytes;
    for (Buffer *b : {&f.t().normalBuffer(), &f.t().altBuffer()})
        for (std::int64_t i = 0; i < b->lines().count(); ++i)
            if (b->lines().hasLine(i) && b->lines()[i].hasImages())
                for (const auto &image : *b->lines()[i].images())
                    if (const auto *s = dynamic_cast<const KittyImageStrip *>(image.get()))
                        total += s->byteSize();
    return total;
}

// A 40 x 32 RGBA image sent with the graphics protocol under `keys`.
std::string kittyImage(std::string_view keys) {
    return apc(std::string(keys) + ",f=32,s=40,v=32", b64(pixels(40 * 32)));
}

} // namespace

// Placements, stored images and Sixel strips share the one budget: a program that places one
// image again and again, sends new ones, or mixes them with Sixel pictures leaves no more than
// the budget's bytes, and the newest picture stays whole on the screen.
TEST(PictureBudget, EveryKindOfPictureSharesTheBudget) {
    // A placement of the image: 5 x 2 cells, two strips of 40 x 16 pixels.
    const std::int64_t placement = 2 * 40 * 16 * 4;
    const std::int64_t budget = 10 * placement;
    struct Case {
        const char *name;
        std::function<std::string(int)> frame; // the bytes of the i-th picture
    };
    const Case cases[] = {
        {"one image placed again and again",
         [](int i) {
             return (i == 0 ? kittyImage("a=t,i=1") : std::string()) + "\x1B[H" +
                    apc("a=p,i=1,p=" + std::to_string(i + 1)) + "\r\n";
         }},
        {"placements without ids, scrolling away",
         [](int i) {
             return (i == 0 ? kittyImage("a=t,i=1") : std::string()) + apc("a=p,i=1") + "\r\n";
         }},
        {"new images shown", [](int i) { return kittyImage("a=T,i=" + std::to_string(i + 1)); }},
        {"Sixel pictures among placements",
         [](int i) {
             return (i == 0 ? kittyImage("a=t,i=1") : std::string()) + "\x1B[H" +
                    (i % 2 ? sixel(40, i % 100) : apc("a=p,i=1,p=" + std::to_string(i + 1)));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GraphicsFixture f(80, 24, budget);
        for (int i = 0; i < 300; ++i) {
            f.feed(c.frame(i));
            ASSERT_LE(heldBytes(f), budget) << "picture " << i;
        }
        EXPECT_EQ(PictureBudget::totalBytes(f.t()), heldBytes(f));
        // The newest picture is on the screen: the last line it was drawn on holds a strip.
        Buffer &b = f.t().activeBuffer();
        bool shown = false;
        for (std::int64_t row = 0; row < f.t().rows(); ++row)
            shown = shown || b.lines()[b.yBase() + row].hasImages();
        EXPECT_TRUE(shown);
    }
}

// Whatever its options ask for, a terminal keeps a few tens of megabytes of pictures at most:
// twenty terminals full of pictures take a few hundred.
TEST(PictureBudget, ATerminalKeepsAFewTensOfMegabytesAtMost) {
    GraphicsFixture f(200, 60, TerminalOptions().kittyImageCacheLimitBytes);
    const std::string png = b64(makePng(1200, 900));
    for (int i = 0; i < 40; ++i)
        f.feed(apc("a=T,f=100,i=" + std::to_string(i + 1), png) + "\r\n");
    EXPECT_LE(heldBytes(f), std::int64_t(32) << 20);
    EXPECT_GE(heldBytes(f), std::int64_t(1200) * 900 * 4) << "the newest picture was dropped";
}
