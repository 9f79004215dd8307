#include "terminal/view/draw/TerminalContentsPainter.h"

#include "DrawTestSupport.h"
#include "FrameComparison.h"

#include "terminal/buffer/Buffer.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::differingArea;
using pictavo::term::test::differsOnlyInCells;
using pictavo::term::test::DrawnTerminal;

namespace {

QRgb pixelAt(const QImage &image, double xPoints, double yPoints) {
    const double s = image.devicePixelRatio();
    return image.pixel(int(xPoints * s), int(yPoints * s));
}

TEST(TerminalContentsPainter, BottomStripBelowTheLastRowTakesTheNativeBackground) {
    DrawnTerminal t(10, 3);
    const QSizeF grid = t.viewSize();
    const QImage image = t.render(QSizeF(grid.width(), grid.height() + 5));
    EXPECT_EQ(pixelAt(image, 3, grid.height() + 2), DrawnTerminal::background);
    EXPECT_EQ(pixelAt(image, grid.width() - 1, grid.height() + 4), DrawnTerminal::background);
}

TEST(TerminalContentsPainter, RowEndsInTheNativeBackgroundAfterAPaletteColouredLastCell) {
    DrawnTerminal t(10, 3);
    t.terminal.feed("\x1b[1;10H\x1b[44m \x1b[0m");
    const QSizeF grid = t.viewSize();
    const double cw = t.painter.cell().width(), ch = t.painter.cell().height();
    const QImage image = t.render(QSizeF(grid.width() + 3 * cw, grid.height()));
    const QRgb blue = t.colors.map(Attribute::Color::ansi256(4), false, false, true).rgba();
    EXPECT_EQ(pixelAt(image, 9.5 * cw, ch / 2), blue);
    // Past the last column: the native background, on this row and on a default row.
    EXPECT_EQ(pixelAt(image, 11 * cw, ch / 2), DrawnTerminal::background);
    EXPECT_EQ(pixelAt(image, 12.5 * cw, 1.5 * ch), DrawnTerminal::background);
}

TEST(TerminalContentsPainter, TranslucentBackgroundReplacesWhatWasThere) {
    DrawnTerminal t(6, 2);
    const QColor translucent = QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.5f);
    t.colors.setNativeBackground(translucent);
    t.painter.nativeBackground = translucent;
    QImage image(int(t.viewSize().width()), int(t.viewSize().height()),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter p(&image);
    t.painter.drawTerminalContents(p, QRectF(QPointF(), t.viewSize()), t.viewSize(),
                                   ContentsSource::live(t.terminal, t.rows));
    p.end();
    const QColor drawn = image.pixelColor(2, 2);
    EXPECT_NEAR(drawn.alphaF(), 0.5, 0.01);
    EXPECT_NEAR(drawn.redF(), 0.1, 0.01);
}

TEST(TerminalContentsPainter, DoubleWidthLineIsTwiceAsWide) {
    DrawnTerminal plain(10, 2), doubled(10, 2);
    plain.terminal.feed("AB");
    doubled.terminal.feed("\x1b#6AB");
    const QImage blank = DrawnTerminal(10, 2).render();
    const QRect single = differingArea(plain.render(), blank);
    const QRect wide = differingArea(doubled.render(), blank);
    ASSERT_FALSE(single.isEmpty());
    EXPECT_NEAR(wide.left(), 2 * single.left(), 2);
    EXPECT_NEAR(wide.right(), 2 * single.right(), 3);
    EXPECT_EQ(wide.top(), single.top());
}

TEST(TerminalContentsPainter, DoubleHeightHalvesShowTheirHalfOfTheDoubledGlyphs) {
    DrawnTerminal t(10, 2);
    t.terminal.feed("\x1b#3E\r\n\x1b#4E");
    const QImage image = t.render();
    const double ch = t.painter.cell().height();
    const QImage blank = DrawnTerminal(10, 2).render();
    const QRect ink = differingArea(image, blank);
    // One letter twice as high spans both rows without a gap.
    EXPECT_LT(ink.top(), ch * 0.6);
    EXPECT_GT(ink.bottom(), ch * 1.4);
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        bool any = false;
        for (int x = ink.left(); x <= ink.right() && !any; ++x)
            any = image.pixel(x, y) != blank.pixel(x, y);
        EXPECT_TRUE(any) << "row " << y;
    }
}

TEST(TerminalContentsPainter, WideCharacterIsUnderlinedUnderItsFirstCellOnly) {
    DrawnTerminal plain(6, 1), underlined(6, 1);
    plain.terminal.feed("\xe7\x95\x8c");
    underlined.terminal.feed("\x1b[4m\xe7\x95\x8c");
    const QRect line = differingArea(underlined.render(), plain.render());
    ASSERT_FALSE(line.isEmpty());
    EXPECT_EQ(line.left(), 0);
    EXPECT_LE(line.right(), int(std::ceil(underlined.painter.cell().width())));
}

} // namespace

namespace {

TEST(TerminalContentsPainter, ColumnsAddedByWideningShowTheNativeBackground) {
    DrawnTerminal t(80, 4);
    t.terminal.feed("\x1b[41mred row\x1b[0m\r\n" + std::string(100, 'x') + "\r\nshort");
    t.terminal.resize(120, 4, false);
    const QImage image = t.render();
    const double cw = t.painter.cell().width(), ch = t.painter.cell().height();
    // Every pixel of columns 100 … 119 on every row is the native background.
    for (int y = 0; y < image.height(); ++y)
        for (double x = 100 * cw + 1; x < 120 * cw - 1; x += cw / 2)
            ASSERT_EQ(pixelAt(image, x, y), DrawnTerminal::background)
                << "x " << x << " y " << y << " row " << int(y / ch);
}

} // namespace

namespace {

TEST(TerminalContentsPainter, GlyphTooLargeForItsWideSlotIsScaledIntoIt) {
    DrawnTerminal t(6, 3);
    TerminalFontSet fonts = t.painter.fonts();
    QFont big("Noto Sans CJK SC");
    big.setPointSizeF(40);
    fonts.wide = big;
    t.painter.setFonts(fonts);
    t.rows.hasWideFont = true;
    t.terminal.feed("\r\n\xe7\x95\x8c");
    const QRect ink = differingArea(t.render(), DrawnTerminal(6, 3).render());
    ASSERT_FALSE(ink.isEmpty());
    const double cw = t.painter.cell().width(), ch = t.painter.cell().height();
    // Inside its two cells of the second row.
    EXPECT_GE(ink.left(), 0);
    EXPECT_LE(ink.right(), int(std::ceil(2 * cw)));
    EXPECT_GE(ink.top(), int(ch) - 1);
    EXPECT_LE(ink.bottom(), int(std::ceil(2 * ch)));
    EXPECT_GT(ink.width(), int(cw)); // scaled, not dropped
}

} // namespace

namespace {

TEST(TerminalContentsPainter, NaturalFlowSetsWideRunsAtTheirOwnAdvances) {
    const std::string wide = "\xe7\x95\x8c\xe7\x95\x8c\xe7\x95\x8c";
    DrawnTerminal grid(8, 1), natural(8, 1);
    grid.terminal.feed(wide);
    natural.terminal.feed(wide);
    natural.painter.wideRunNaturalFlow = true;
    const QImage blank = DrawnTerminal(8, 1).render();
    const QRect onGrid = differingArea(grid.render(), blank);
    const QRect flowing = differingArea(natural.render(), blank);
    // The glyphs are narrower than their two-cell slots: in their natural flow the run ends
    // earlier, and it never passes the grid positions.
    EXPECT_LT(flowing.right(), onGrid.right());
    EXPECT_LE(flowing.left(), onGrid.left());
}

} // namespace

namespace {

TEST(TerminalContentsPainter, CopiedRowsDrawLikeTheLiveBuffer) {
    DrawnTerminal t(20, 3);
    t.terminal.feed("\x1b[1;32mgreen\x1b[0m \xe2\x94\x80\xe2\x94\x80 \x1b[44mblue\x1b[0m\r\n"
                    "\x1b#6wide\r\nlast \xe7\x95\x8c");
    ThumbnailRows copy;
    copy.cols = 20;
    Buffer &buffer = t.terminal.activeBuffer();
    for (std::int64_t r = 0; r < 3; ++r) {
        const BufferLine &line = buffer.lines()[buffer.yDisp() + r];
        copy.cells.push_back(resolveRenderCells(t.terminal, line, 20));
        copy.modes.push_back(line.renderMode());
    }
    QImage fromCopy(t.render().size(), QImage::Format_ARGB32_Premultiplied);
    fromCopy.fill(Qt::transparent);
    QPainter p(&fromCopy);
    t.painter.drawTerminalContents(p, QRectF(QPointF(), t.viewSize()), t.viewSize(),
                                   ContentsSource::thumbnail(copy, t.rows));
    p.end();
    EXPECT_EQ(fromCopy, t.render());
}

} // namespace

namespace {

// A cell of several code points is drawn in its own cell: the row differs from the same row
// without the extra code points only there, whether glyphs are copied or drawn by Qt.
TEST(TerminalContentsPainter, CellOfSeveralCodePointsStaysInItsOwnCell) {
    const struct {
        const char *name;
        std::string marked, plain;
        int column, width; // the cell holding the extra code points
        // A font whose marks have no advance and are placed over the base by the shaper,
        // drawn in cells wide enough for its letters.
        const char *markPlacingFamily = nullptr;
    } cases[] = {
        {"two combining low lines", "an\u0332\u0332d xyz", "and xyz", 1, 1},
        {"underlined marks", "\x1b[4man\u0332\u0332d\x1b[0m xyz", "\x1b[4mand\x1b[0m xyz", 1, 1},
        {"marks on a coloured cell", "a\x1b[44me\u0301\u0323\x1b[0mb xyz", "a\x1b[44me\x1b[0mb xyz",
         1, 1},
        {"a mark on a wide character", "a\u65e5\u0301b xyz", "a\u65e5b xyz", 1, 2},
        {"a mark in the last column", "abcdefghin\u0332", "abcdefghin", 9, 1},
        {"an emoji drawn as text", "a\u2603b xyz", "a b xyz", 1, 1},
        {"marks placed by the shaper", "an\u0301\u0323d xyz", "and xyz", 1, 1, "DejaVu Sans"},
    };
    for (const auto &c : cases)
        for (bool copies : {true, false})
            for (double scale : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << c.name << (copies ? ", copied" : ", drawn")
                                                << " at scale " << scale);
                DrawnTerminal marked(10, 1, scale), plain(10, 1, scale);
                for (DrawnTerminal *t : {&marked, &plain}) {
                    t->painter.cellGlyphImages = copies;
                    if (!c.markPlacingFamily)
                        continue;
                    QFont font = pictavo::term::test::dejaVuMono();
                    font.setFamily(c.markPlacingFamily);
                    t->painter.setFonts(TerminalFontSet::of(font));
                    t->painter.setCell(QSizeF(14, t->painter.cell().height()), scale);
                }
                marked.terminal.feed(c.marked);
                plain.terminal.feed(c.plain);
                const QImage image = marked.render();
                EXPECT_TRUE(differsOnlyInCells(image, plain.render(), c.column, c.width,
                                               marked.painter.cell().width() * scale));
                if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
                    image.save(QString("%1/cluster-cell-%2-%3.png")
                                   .arg(QString::fromLocal8Bit(dir), c.name)
                                   .arg(scale));
            }
}

} // namespace

namespace {

// The pixels of `dirty` (points) drawn alone, over red, as a view's repaint of part of a row
// draws them.
QImage renderArea(DrawnTerminal &t, const QRectF &dirty) {
    const QSizeF points = t.viewSize();
    QImage image(int(points.width() * t.scale), int(std::ceil(points.height() * t.scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(t.scale);
    image.fill(Qt::red);
    QPainter p(&image);
    p.setClipRect(dirty);
    t.painter.drawTerminalContents(p, dirty, points, ContentsSource::live(t.terminal, t.rows));
    p.end();
    return image;
}

// The device pixels of `dirty` in `a` that differ from `b`.
int differingPixels(const QImage &a, const QImage &b, const QRectF &dirty, double scale) {
    const QRect device = QRect(int(dirty.left() * scale), int(dirty.top() * scale),
                               int(dirty.width() * scale), int(dirty.height() * scale)) &
                         a.rect();
    int differing = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A few cells of a long row drawn alone (the repaint of a key's echo) equal the whole row's
// drawing there, whatever the row holds before, in and after them.
TEST(TerminalContentsPainter, CellsDrawnAloneEqualTheWholeRowsDrawing) {
    const std::string ascii = repeated("The quick brown fox; ", 7); // 147 columns
    const struct {
        const char *name;
        std::string text;
        int first, last; // the columns drawn, inclusive
        bool select = false;
    } cases[] = {
        {"late in a long line", ascii, 140, 144},
        {"the first columns", ascii, 0, 2},
        {"up to the last column", ascii + "\x1b[44m" + repeated("=", 13) + "\x1b[0m", 155, 159},
        {"italic overhang at the edges", ascii.substr(0, 100) + "\x1b[3mWWWMMMfff/\\\x1b[0m tail",
         102, 104},
        {"undercurl cut by the area", ascii.substr(0, 90) + "\x1b[4:3m" + ascii.substr(0, 30),
         101, 103},
        {"wide characters inside", ascii.substr(0, 100) + "\u65e5\u672c\u8a9e ab", 101, 103},
        {"wide characters before", "ab\u65e5\u672c" + ascii, 120, 122},
        {"combining marks inside", ascii.substr(0, 100) + "e\u0301a\u0308\u0332 xyz", 99, 101},
        {"combining marks before", "cafe\u0301 " + ascii, 120, 122},
        {"box drawing before", "\u2500\u2502 " + ascii, 120, 122},
        {"a selection across the area", ascii, 110, 114, true},
    };
    for (const auto &c : cases)
        for (bool copies : {true, false})
            for (double scale : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << c.name << (copies ? ", copied" : ", drawn")
                                                << " at scale " << scale);
                DrawnTerminal t(160, 2, scale);
                t.painter.cellGlyphImages = copies;
                if (c.select)
                    t.rows.selectionOverride = SelectionSnapshot{true, {112, 0}, {130, 0}, 160};
                t.terminal.feed(c.text);
                const double cw = t.painter.cell().width(), ch = t.painter.cell().height();
                // Whole points, as the view's repaint areas are.
                const QRectF dirty(std::floor(cw * c.first), 0,
                                   std::ceil(cw * (c.last + 1)) - std::floor(cw * c.first), ch);
                EXPECT_EQ(differingPixels(renderArea(t, dirty), t.render(), dirty, scale), 0);
            }
}

// Each key typed at the end of a long line is shaped like the one before: the run shaped is the
// neighbourhood of the repainted cells, not the whole line that grows with every key.
TEST(TerminalContentsPainter, EchoLateInALongLineShapesOnlyItsNeighbourhood) {
    DrawnTerminal t(200, 2);
    const double cw = t.painter.cell().width(), ch = t.painter.cell().height();
    t.terminal.feed(repeated("x", 150));
    std::uint64_t missesBefore = 0;
    for (int column = 150; column < 170; ++column) {
        t.terminal.feed("x");
        const QRectF dirty(std::floor(cw * (column - 2)), 0, std::ceil(cw * 5), ch);
        missesBefore = t.painter.shaper().misses();
        renderArea(t, dirty);
    }
    // The last key's neighbourhood looked like the one before it: nothing new to shape.
    EXPECT_EQ(t.painter.shaper().misses(), missesBefore);
}

} // namespace

namespace {

// The view drawn over `under` into an image of `size` points, `dirty` redrawn.
QImage renderOver(DrawnTerminal &t, QColor under, QSizeF size, const QRectF &dirty) {
    QImage image(int(std::ceil(size.width() * t.scale)), int(std::ceil(size.height() * t.scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(t.scale);
    image.fill(under);
    QPainter p(&image);
    t.painter.drawTerminalContents(p, dirty, size, ContentsSource::live(t.terminal, t.rows));
    p.end();
    return image;
}

// A redraw clears its area only where the rows' own backgrounds leave pixels alone: nothing that
// was in the image before shows through, whatever the rows hold, the scale and the cell width
// (cells of 64ths of a pixel, and one whose edges round on pixels' middles).
TEST(TerminalContentsPainter, WhatWasUnderTheAreaNeverShowsThroughItsRedraw) {
    const std::string words = repeated("\x1b[32mgreen \x1b[0mplain \x1b[41mred\x1b[0m ", 4);
    const QColor translucent = QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.5f);
    const struct {
        const char *name;
        std::string text;
        double extraWidth = 0, extraHeight = 0; // points beyond the grid
        bool translucentBackground = false;
        bool select = false;
        bool coversAll = true; // no band of the area needs clearing
    } cases[] = {
        {"coloured words", words},
        {"a wider view after a coloured last cell", words + "\x1b[1;40H\x1b[44mX\x1b[0m", 23},
        {"a strip below the rows", words, 0, 7, false, false, false},
        {"a translucent native background", words, 0, 0, true},
        {"a translucent background past a coloured last cell", words + "\x1b[1;40H\x1b[44mX\x1b[0m",
         23, 0, true, false, false},
        {"a selection over a translucent background", words, 0, 0, true, true},
        {"a double-width line", "\x1b#6" + words, 0, 0, false, false, false},
        {"wide characters and box drawing", "\u65e5\u672c \u2500\u2502\u253c " + words},
        {"a short row", "ab\r\n"},
    };
    for (const auto &c : cases)
        for (double scale : {1.0, 1.5, 2.0})
            for (double cellWidth : {0.0, 8.3}) {
                SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale
                                                << (cellWidth > 0 ? ", cells 8.3 wide" : ""));
                DrawnTerminal t(40, 3, scale);
                if (cellWidth > 0)
                    t.painter.setCell(QSizeF(cellWidth, t.painter.cell().height()), scale);
                if (c.translucentBackground) {
                    t.colors.setNativeBackground(translucent);
                    t.painter.nativeBackground = translucent;
                }
                if (c.select)
                    t.rows.selectionOverride = SelectionSnapshot{true, {3, 0}, {30, 1}, 40};
                t.terminal.feed(c.text);
                const QSizeF size(t.viewSize().width() + c.extraWidth,
                                  t.viewSize().height() + c.extraHeight);
                for (const QRectF &dirty : {QRectF(QPointF(), size),
                                            QRectF(3 * t.painter.cell().width(), 0,
                                                   5 * t.painter.cell().width(), size.height())}) {
                    const QImage clean = renderOver(t, Qt::transparent, size, dirty);
                    const QImage over = renderOver(t, QColor(255, 0, 0, 200), size, dirty);
                    EXPECT_EQ(differingPixels(over, clean, dirty, scale), 0)
                        << "area " << dirty.x();
                    if (c.coversAll && cellWidth == 0) {
                        EXPECT_EQ(t.painter.lastClearedBands(), 0) << "area " << dirty.x();
                    }
                }
            }
}

} // namespace
