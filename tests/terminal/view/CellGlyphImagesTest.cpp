/*
 * Compares glyphs copied from kept pictures with the same glyphs drawn by Qt, and checks how many
 * pictures are made, kept and dropped. The usual path renders one grid with copying off as the
 * reference, then with copying on, and counts differing pixels. Equal pixels alone would also pass
 * if nothing were copied, so the painter's running counters of copied and rasterised glyphs are
 * read as well. Pictures and counters live on in the painter between renders, which makes the
 * order of the render calls part of each test. The last test drives the picture store directly.
 */
#include "terminal/view/draw/CellGlyphImages.h"
#include "LookGrab.h"

#include "DrawTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::DrawCase;
using pictavo::term::test::drawCases;
using pictavo::term::test::DrawnTerminal;

namespace {

// The whole grid drawn into an image of `format`, glyphs copied from kept pictures or not.
QImage renderAs(DrawnTerminal &t, QImage::Format format, bool copies) {
    // The switch stays as set after the call, so every render states it anew.
    t.painter.cellGlyphImages = copies;
    const QSizeF points = t.viewSize();
    // The width is cut to whole pixels but the height rounded up, so a fractional last row is not
    // lost.
    QImage image(int(points.width() * t.scale), int(std::ceil(points.height() * t.scale)), format);
    image.setDevicePixelRatio(t.scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    t.painter.drawTerminalContents(p, QRectF(QPointF(0, 0), points), points,
                                   ContentsSource::live(t.terminal, t.rows));
    p.end();
    return image;
}

// Reads `b` at the coordinates of `a`, so both images must have the same size.
std::int64_t differingPixels(const QImage &a, const QImage &b) {
    std::int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(CellGlyphImages, CopiedGlyphsEqualGlyphsDrawnByQt) {
    for (const DrawCase &c : drawCases)
        for (double scale : {1.0, 2.0})
            for (QImage::Format format :
                 {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << " at scale " << scale << " format " << int(format));
                DrawnTerminal t(24, 4, scale);
                feedDrawCase(t, c);
                const QImage drawn = renderAs(t, format, false);
                const std::uint64_t copiedBefore = t.painter.copiedGlyphs();
                // The first copying render has to make its pictures, the second finds them kept.
                // Both are compared, since either path could go wrong alone.
                const QImage first = renderAs(t, format, true);
                const QImage second = renderAs(t, format, true);
                EXPECT_EQ(differingPixels(drawn, first), 0);
                EXPECT_EQ(differingPixels(drawn, second), 0);
                // Each case has plain letters the copies must serve.
                EXPECT_GT(t.painter.copiedGlyphs(), copiedBefore);
                // True once any check of this test has failed, so combinations after the first
                // failure are saved too.
                if (HasFailure()) {
                    const QString name = QString("cellglyphs-%1-%2").arg(c.name).arg(scale);
                    ::pictavo::test::saveLookGrab(drawn, "CellGlyphImages", name);
                    ::pictavo::test::saveLookGrab(first, "CellGlyphImages", name + "-copied");
                }
            }
}

// Wide letters whose ink reaches a pixel into the next cell over the same background are
// copied too, and still equal Qt's drawing; over a neighbour of another background they are
// drawn by Qt.
TEST(CellGlyphImages, InkReachingANeighbourOfTheSameBackgroundIsCopied) {
    const struct {
        const char *bytes;
        // -1 leaves the number unchecked: in that row letters on blue stand between blanks on red,
        // and only the pixels have to agree.
        int copied; // of the 12 letters
    } cases[] = {
        {" w w w w m m m m W W W W", 12},
        {" \x1b[44mw\x1b[41m \x1b[44mw\x1b[41m \x1b[44mm\x1b[41m \x1b[44mm\x1b[41m "
         "\x1b[44mW\x1b[41m \x1b[44mW\x1b[41m \x1b[0m",
         -1},
    };
    for (const auto &c : cases)
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.bytes << " at scale " << scale);
            DrawnTerminal t(26, 1, scale);
            t.terminal.feed(std::string(c.bytes));
            const QImage drawn = renderAs(t, QImage::Format_ARGB32_Premultiplied, false);
            renderAs(t, QImage::Format_ARGB32_Premultiplied, true); // makes the pictures
            // Taken after a render that made the pictures, so the difference covers a single
            // redraw served from them.
            const std::uint64_t before = t.painter.copiedGlyphs();
            const QImage copied = renderAs(t, QImage::Format_ARGB32_Premultiplied, true);
            EXPECT_EQ(differingPixels(drawn, copied), 0);
            if (c.copied >= 0) {
                EXPECT_EQ(t.painter.copiedGlyphs() - before, std::uint64_t(c.copied));
            }
        }
}

TEST(CellGlyphImages, TranslucentPaintingDrawsEveryGlyphWithQt) {
    DrawnTerminal t(24, 2);
    t.terminal.feed(std::string("plain words, \x1b[31mred words\x1b[0m"));
    auto render = [&](bool copies) {
        t.painter.cellGlyphImages = copies;
        QImage image(t.viewSize().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        // At half opacity the result depends on what already lies below, here white, while a
        // picture's key knows only the text and background colours.
        p.setOpacity(0.5);
        t.painter.drawTerminalContents(p, QRectF(QPointF(), t.viewSize()), t.viewSize(),
                                       ContentsSource::live(t.terminal, t.rows));
        return image;
    };
    const QImage drawn = render(false);
    EXPECT_EQ(differingPixels(drawn, render(true)), 0);
    // Still zero over the painter's whole life: the render that allowed copies used none.
    EXPECT_EQ(t.painter.copiedGlyphs(), 0u);
}

// A grid of coloured words filling every row.
void feedColouredWords(DrawnTerminal &t) {
    std::string bytes;
    for (int r = 0; r < 6; ++r) {
        // Colour codes run from 31 to 37 and shift by one per row: row 5, word 4 gives 31 + 9 % 7
        // = 33. The same letter therefore needs a picture per colour.
        for (int w = 0; w < 5; ++w)
            bytes += "\x1b[" + std::to_string(31 + (r + w) % 7) + "mword" + std::to_string(w) + " ";
        bytes += "\x1b[0m\r\n";
    }
    t.terminal.feed(bytes);
}

TEST(CellGlyphImages, ASecondRedrawRasterisesNoGlyph) {
    DrawnTerminal t(40, 8);
    feedColouredWords(t);
    renderAs(t, QImage::Format_ARGB32_Premultiplied, true);
    const std::uint64_t rasterised = t.painter.glyphImages().rasterised();
    // The counter started at zero, so this is also the first redraw's own total, which the last
    // check relies on.
    const std::uint64_t copied = t.painter.copiedGlyphs();
    EXPECT_GT(rasterised, 0u);
    renderAs(t, QImage::Format_ARGB32_Premultiplied, true);
    EXPECT_EQ(t.painter.glyphImages().rasterised(), rasterised);
    // The second redraw copied as many glyphs as the first.
    EXPECT_EQ(t.painter.copiedGlyphs() - copied, copied);
}

TEST(CellGlyphImages, ARedrawMakesAtMostItsShareOfNewPictures) {
    DrawnTerminal t(40, 8);
    std::string bytes;
    // The red part is the cell's index, so no two letters share a key even where the letter
    // repeats after 26 cells.
    for (int i = 0; i < 250; ++i) // a letter in a colour of its own in every cell
        bytes += "\x1b[38;2;" + std::to_string(i) + ";100;200m" + char('a' + i % 26);
    t.terminal.feed(bytes);
    // With 251 pictures wanted, redraws make 100, 100 and 51, and the fourth makes none. Glyphs
    // beyond the share must still appear, so the pixels are compared after every redraw, not just
    // the last.
    t.painter.newPicturesPerRedraw = 100;
    const QImage drawn = renderAs(t, QImage::Format_ARGB32_Premultiplied, false);
    // 250 letters and the blank after them.
    for (std::uint64_t made : {100u, 200u, 251u, 251u}) {
        SCOPED_TRACE(made);
        EXPECT_EQ(differingPixels(drawn, renderAs(t, QImage::Format_ARGB32_Premultiplied, true)),
                  0);
        EXPECT_EQ(t.painter.glyphImages().rasterised(), made);
    }
}

TEST(CellGlyphImages, FontScaleAndPaletteChangesDropThePictures) {
    struct Change {
        const char *name;
        std::function<void(DrawnTerminal &)> apply;
    };
    // The font change sets the very same fonts again: the call itself has to drop the pictures,
    // whether or not anything differs.
    const Change changes[] = {
        {"font", [](DrawnTerminal &t) { t.painter.setFonts(t.painter.fonts()); }},
        {"scale",
         [](DrawnTerminal &t) {
             // Both are needed: renderAs sizes its image from t.scale, while the painter takes its
             // scale from setCell.
             t.scale = 2;
             t.painter.setCell(t.painter.cell(), 2);
         }},
        {"palette", [](DrawnTerminal &t) { t.painter.nativeBackground = QColor(0, 0, 40); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        DrawnTerminal t(40, 8);
        feedColouredWords(t);
        renderAs(t, QImage::Format_ARGB32_Premultiplied, true);
        const std::uint64_t first = t.painter.glyphImages().rasterised();
        // Makes sure there was something to drop, or the doubled count below would prove nothing.
        ASSERT_GT(t.painter.glyphImages().size(), 0u);
        change.apply(t);
        renderAs(t, QImage::Format_ARGB32_Premultiplied, true);
        // Every glyph made again: none of the earlier pictures served the redraw.
        EXPECT_EQ(t.painter.glyphImages().rasterised(), 2 * first);
    }
}

TEST(CellGlyphImages, BytesStayUnderTheLimitDroppingTheLeastRecentlyUsed) {
    const QRawFont font = QRawFont::fromFont(test::dejaVuMono());
    const auto glyphs = font.glyphIndexesForString("abcdefghijklmnopqrstuvwxyz");
    // Too small for the pictures of all 26 letters, so the loop below is bound to drop some.
    CellGlyphImages images(4096);
    // A picture is identified by face, glyph, text colour and background colour; here only the
    // glyph varies.
    auto keyOf = [&](quint32 glyph) {
        return CellGlyphImages::Key{images.faceId("dejavu"), glyph, QColor(Qt::white).rgba64(),
                                    QColor(Qt::black).rgba64()};
    };
    for (quint32 g : glyphs) {
        images.picture(keyOf(g), font);
        // The first glyph is used again after each other one: it stays.
        images.picture(keyOf(glyphs[0]), font);
        EXPECT_LE(images.bytes(), images.byteLimit());
    }
    EXPECT_LT(images.size(), std::size_t(glyphs.size()));
    const std::uint64_t made = images.rasterised();
    // One per letter: the first letter was asked for again in every round, and a single drop of it
    // would have pushed this above 26.
    EXPECT_EQ(made, std::uint64_t(glyphs.size()));
    images.picture(keyOf(glyphs[0]), font);
    EXPECT_EQ(images.rasterised(), made);
    // The second letter was used once, early on, and everything kept since is more recent, so
    // asking for it has to rasterise again.
    images.picture(keyOf(glyphs[1]), font); // dropped long ago
    EXPECT_EQ(images.rasterised(), made + 1);
}

} // namespace
