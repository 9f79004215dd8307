// Rows kept from one redraw to the next are written again only while they would be composed
// the same: after any change between two redraws the drawing equals the QPainter drawing of the
// changed screen byte for byte, and an unchanged screen is written from its kept rows.
#include "DrawTestSupport.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::DrawnTerminal;

namespace {

// Where and into what the grid is drawn: an image of `format` with `offset` device pixels left
// of the view, cleared to green first.
struct Target {
    QImage::Format format = QImage::Format_RGB32;
    // render() makes its image 8 device pixels wider than the view, so an offset above 8 would cut
    // off the right edge.
    int offset = 0;
};

// Draws the terminal through its own painter, so rows kept by one call are there for the next.
// With `composed` false it gives the QPainter drawing that serves as the reference.
QImage render(DrawnTerminal &t, bool composed, const Target &target) {
    t.painter.composeRows = composed;
    const QSizeF points(std::ceil(t.viewSize().width()), std::ceil(t.viewSize().height()));
    QImage image(int(points.width() * t.scale) + 8, int(std::ceil(points.height() * t.scale)),
                 target.format);
    image.setDevicePixelRatio(t.scale);
    // A pixel that one way of drawing leaves untouched stays green and so shows up in the byte
    // comparison.
    image.fill(Qt::green);
    QPainter p(&image);
    // The painter works in points, so device pixels are divided by the scale: an offset of 3 at
    // scale 2 is 1.5 points.
    p.translate(target.offset / t.scale, 0);
    p.setClipRect(QRectF(QPointF(), points));
    t.painter.drawTerminalContents(p, QRectF(QPointF(), points), points,
                                   ContentsSource::live(t.terminal, t.rows));
    return image;
}

// Sizes and formats are compared first, because the row loop reads both images with the height and
// width of `a`. Four bytes a pixel holds for the two 32-bit formats used here; a format of another
// depth would need a different length.
bool sameBytes(const QImage &a, const QImage &b) {
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

// Four lines on a screen of five rows, so the last row stays empty and feeding them does not
// scroll.
const char *const kScreen = "\x1b[31mred words\x1b[0m and \x1b[1mbold WMmw\x1b[0m\r\n"
                            "\x1b[44mon blue\x1b[0m \xe7\x95\x8c\xe8\xaa\x9e "
                            "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\xa4 gjpqy\r\n"
                            "\x1b[7minverse\x1b[0m third row\r\n"
                            "fourth row of plain text";

} // namespace

TEST(KeptComposedRows, AChangeBetweenRedrawsDrawsTheChangedScreen) {
    struct Change {
        const char *name;
        std::function<void(DrawnTerminal &, Target &)> apply;
        bool rowsKept; // some rows still written from the kept ones
    };
    // Edits, the selection and the palette touch part of the screen and must leave some rows
    // usable. A scroll, new native colours, another font, offset or image format must leave none.
    const Change changes[] = {
        {"nothing", [](DrawnTerminal &, Target &) {}, true},
        {"a word recoloured",
         [](DrawnTerminal &t, Target &) { t.terminal.feed(std::string("\x1b[1;1H\x1b[32mred")); },
         true},
        {"a letter changed",
         [](DrawnTerminal &t, Target &) { t.terminal.feed(std::string("\x1b[3;10HX")); }, true},
        {"a wide character replaced",
         [](DrawnTerminal &t, Target &) { t.terminal.feed(std::string("\x1b[2;9H\xe8\xaa\x9e")); },
         true},
        {"scrolled by a line",
         [](DrawnTerminal &t, Target &) { t.terminal.feed(std::string("\x1b[4;1H\r\n\r\nnew")); },
         false},
        {"selected",
         [](DrawnTerminal &t, Target &) {
             // Positions are column first, then row: from column 4 of row 1 to column 12 of row 2.
             // The 30 matches the terminal's width.
             t.rows.selectionOverride = SelectionSnapshot{true, {4, 1}, {12, 2}, 30};
         },
         true},
        {"native colours",
         [](DrawnTerminal &t, Target &) {
             t.painter.nativeBackground = QColor(0, 0, 40);
             t.painter.nativeForeground = QColor(250, 250, 200);
         },
         false},
        {"palette",
         [](DrawnTerminal &t, Target &) {
             // Reversing the first 16 entries swaps index 1, the red of the first line, with index
             // 14. The source is set before the palette is cleared, so colours looked up
             // afterwards come from the new one.
             t.colors.setPaletteSource([] {
                 auto palette = Color::generateXtermPalette(Color::terminalAppColors());
                 std::reverse(palette.begin(), palette.begin() + 16);
                 return palette;
             });
             t.colors.clearPalette();
             t.styles.reset();
         },
         true},
        {"font",
         [](DrawnTerminal &t, Target &) {
             t.painter.setFonts(TerminalFontSet::of(pictavo::term::test::dejaVuMono(12)));
         },
         false},
        {"offset in the image", [](DrawnTerminal &, Target &target) { target.offset = 3; }, false},
        {"image format",
         [](DrawnTerminal &, Target &target) {
             target.format = QImage::Format_ARGB32_Premultiplied;
         },
         false},
    };
    for (double scale : {1.0, 2.0})
        for (const Change &change : changes) {
            SCOPED_TRACE(testing::Message() << change.name << " at scale " << scale);
            // A new terminal for each case, since the changes alter the screen, the painter and
            // the colours for good.
            DrawnTerminal t(30, 5, scale);
            t.terminal.feed(std::string(kScreen));
            Target target;
            // This drawing fills the kept rows; its image is not needed. The counter is read after
            // it, so the difference below covers the second drawing alone.
            render(t, true, target);
            const std::uint64_t before = t.painter.keptRowsWritten();
            change.apply(t, target);
            const QImage again = render(t, true, target);
            const std::uint64_t kept = t.painter.keptRowsWritten() - before;
            // The reference is drawn with the same painter, after `kept` has been worked out, so
            // it cannot affect the count.
            EXPECT_TRUE(sameBytes(again, render(t, false, target)));
            if (change.rowsKept)
                EXPECT_GT(kept, 0u);
            else
                EXPECT_EQ(kept, 0u);
        }
}

// An unchanged screen drawn again is written from its kept rows, every one of them.
TEST(KeptComposedRows, AnUnchangedScreenIsWrittenFromItsKeptRows) {
    DrawnTerminal t(30, 5, 2);
    t.terminal.feed(std::string(kScreen));
    const Target target;
    const QImage first = render(t, true, target);
    // Read before the second drawing: the number of rows composed the first time is the number
    // that must then be written from the kept ones.
    const std::uint64_t composed = t.painter.composedRows();
    ASSERT_GT(composed, 0u);
    EXPECT_EQ(t.painter.keptRowsWritten(), 0u);
    EXPECT_TRUE(sameBytes(render(t, true, target), first));
    EXPECT_EQ(t.painter.keptRowsWritten(), composed);
}
