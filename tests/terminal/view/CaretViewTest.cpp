/*
 * Checks what the terminal caret paints, how it blinks and which text it shows. Most drawing
 * checks call drawCursor on a one-cell image and compare exact pixel colours, while the focus and
 * reuse tests grab widgets so that the real paint path runs. The carets borrow the painter and
 * styles of the fixture's DrawnTerminal by pointer, so that terminal has to outlive them. Blink
 * timing is tested apart from painting: the opacity curve as a plain function of seconds, the
 * animation by stepping its clock by hand.
 */
#include "terminal/view/widgets/CaretView.h"
#include "LookGrab.h"

#include "DrawTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::DrawnTerminal;

namespace {

// The width is not worked out from the character: a caller with a wide character has to pass 2
// itself.
RenderCell cellOf(char32_t c, std::int8_t width = 1,
                  Attribute attribute = Attribute::plainDefault) {
    RenderCell cell;
    cell.code = std::int32_t(c);
    cell.character = std::u32string(1, c);
    cell.width = width;
    cell.attribute = attribute;
    return cell;
}

class CaretViewTest : public ::testing::Test {
protected:
    // The caret drawn into a transparent image of one cell at scale 2.
    QImage draw(CaretView &caret, bool hasFocus = true) {
        const QSizeF cell = t.painter.cell();
        // The image has the cell's full size, but the caret gets a rectangle cut to whole points.
        // A cell 7.5 points wide would give 15 pixels of image and 14 of caret, the last column
        // staying transparent.
        QImage image(int(cell.width() * 2), int(cell.height() * 2),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter p(&image);
        caret.drawCursor(p, QRectF(QPointF(), QSizeF(int(cell.width()), int(cell.height()))),
                         hasFocus);
        return image;
    }

    DrawnTerminal t{10, 2};
    // Read through a callback by the focus test, so changing it takes effect at the next paint
    // without telling the caret.
    bool focus = true;
};

TEST_F(CaretViewTest, ShapesFillTheirPartOfTheCell) {
    struct Case {
        CursorStyle style;
        QRect filled; // device pixels at scale 2 of a cell whole points wide
    };
    // Truncated before doubling, to match the whole-point rectangle that draw() passes. The
    // underline and the bar are two points thick, hence 4 pixels.
    const int w = int(t.painter.cell().width()) * 2, h = int(t.painter.cell().height()) * 2;
    const Case cases[] = {
        {CursorStyle::steadyUnderline, QRect(0, h - 4, w, 4)},
        {CursorStyle::blinkUnderline, QRect(0, h - 4, w, 4)},
        {CursorStyle::steadyBar, QRect(0, 0, 4, h)},
        {CursorStyle::blinkBar, QRect(0, 0, 4, h)},
    };
    for (const auto &c : cases) {
        CaretView caret(nullptr, c.style, {&t.painter, &t.styles, {}});
        caret.setCaretColor(Qt::red);
        caret.setText(cellOf(U'A'));
        const QImage image = draw(caret);
        // Tested both ways: a pixel is pure red exactly when it lies in the expected part, so a
        // missing strip and a spill outside it both fail.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y) == qRgb(255, 0, 0), c.filled.contains(x, y))
                    << int(c.style) << " at " << x << "," << y;
    }
}

TEST_F(CaretViewTest, BlockDrawsTheCharacterInTheCaretTextColour) {
    CaretView caret(nullptr, CursorStyle::steadyBlock, {&t.painter, &t.styles, {}});
    caret.setCaretColor(Qt::blue);
    caret.setText(cellOf(U'A'));
    // Only exact matches count. Antialiased glyph edges are blends of two colours and drop out,
    // which is why the text checks ask for more than 10 pixels and not a precise number.
    auto countOf = [](const QImage &image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    };
    caret.setCaretTextColor(QColor(Qt::yellow));
    const QImage yellow = draw(caret);
    ::pictavo::test::saveLookGrab(yellow, QStringLiteral("CaretView"),
                                  QStringLiteral("caret-block"));
    EXPECT_GT(countOf(yellow, qRgb(255, 255, 0)), 10);
    EXPECT_GT(countOf(yellow, qRgb(0, 0, 255)), yellow.width() * yellow.height() / 2);
    // Without a text colour: the native foreground.
    caret.setCaretTextColor(std::nullopt);
    EXPECT_GT(countOf(draw(caret), DrawnTerminal::foreground), 10);
    // Nothing before the first cell, nothing without focus.
    CaretView empty(nullptr, CursorStyle::steadyBlock, {&t.painter, &t.styles, {}});
    // Untouched pixels are transparent, value 0, so a count equal to the image's area means
    // nothing was painted.
    EXPECT_EQ(countOf(draw(empty), 0), draw(empty).width() * draw(empty).height());
    EXPECT_EQ(countOf(draw(caret, false), 0), yellow.width() * yellow.height());
}

TEST_F(CaretViewTest, BlinkingIsOneLoopingAnimationThatSteadyStylesRemove) {
    CaretView caret(nullptr, CursorStyle::blinkBlock, {&t.painter, &t.styles, {}});
    caret.updateCursorStyle();
    // Called a second time on purpose: it must not leave two animations running on one caret.
    caret.updateCursorStyle();
    EXPECT_EQ(caret.findChildren<QVariantAnimation *>(QStringLiteral("opacity")).size(), 1);
    ASSERT_TRUE(caret.blinkAnimation());
    // A loop count of -1 runs until stopped. The 1400 ms match the 1.4-second cycle of
    // blinkOpacity.
    EXPECT_EQ(caret.blinkAnimation()->loopCount(), -1);
    EXPECT_EQ(caret.blinkAnimation()->duration(), 1400);

    caret.setStyle(CursorStyle::steadyBar);
    caret.updateCursorStyle();
    // No events are processed in between, so the animation has to be gone from the caret's
    // children at once; a pending deleteLater would still be found here.
    EXPECT_TRUE(caret.findChildren<QVariantAnimation *>().isEmpty());
    EXPECT_EQ(caret.opacity(), 1);
    EXPECT_FALSE(caret.graphicsEffect());
}

TEST_F(CaretViewTest, BlinkingReusesTheDrawnCaret) {
    QWidget terminal;
    terminal.resize(100, 40);
    // Owned by the parent widget, which deletes it at the end of the test.
    CaretView *caret =
        new CaretView(&terminal, CursorStyle::blinkBlock, {&t.painter, &t.styles, {}});
    caret->setGeometry(10, 10, 9, 18);
    caret->setText(cellOf(U'A'));
    caret->updateCursorStyle();
    terminal.show();
    QApplication::processEvents();
    terminal.grab();
    // Read after the first grab, so the initial drawing is not counted against the blinking.
    const int drawn = caret->renders();
    ASSERT_TRUE(caret->blinkAnimation());
    // Paused so that time moves only through setCurrentTime and the wall clock cannot disturb the
    // steps.
    caret->blinkAnimation()->pause();
    for (int ms = 0; ms <= 1400; ms += 100) {
        caret->blinkAnimation()->setCurrentTime(ms);
        terminal.grab(); // composes the caret at its current opacity
    }
    EXPECT_NEAR(caret->opacity(), 1, 1e-9);
    // Fifteen opacities were composed from one drawing. Painting the caret anew at every step
    // would raise this count.
    EXPECT_EQ(caret->renders(), drawn);
    // A change of what it shows draws it again.
    caret->setCaretColor(Qt::green);
    terminal.grab();
    EXPECT_EQ(caret->renders(), drawn + 1);
}

TEST_F(CaretViewTest, BlinkFadesOutAndBackWithEaseIn) {
    struct Case {
        double seconds, opacity;
    };
    // Ease-in: slow at first, so a quarter of the way out most of the caret is still there.
    const Case cases[] = {{0, 1}, {0.35, 0.75}, {0.7, 0}, {1.05, 0.75}, {1.4, 1}, {1.75, 0.75}};
    for (const auto &c : cases)
        EXPECT_NEAR(CaretView::blinkOpacity(c.seconds), c.opacity, 1e-9) << c.seconds;
}

TEST_F(CaretViewTest, TextFollowsTheCellUnderTheCursor) {
    CaretView caret(nullptr, CursorStyle::steadyBlock, {&t.painter, &t.styles, {}});
    // Rebuilding before any cell was set has to be harmless and leave no text.
    caret.rebuildText();
    EXPECT_FALSE(caret.ctline());
    caret.setText(cellOf(U'\u754c', 2));
    EXPECT_EQ(caret.glyphColumnWidth(), 2);
    caret.setText(cellOf(U'a'));
    EXPECT_EQ(caret.glyphColumnWidth(), 1);
    EXPECT_EQ(*caret.ctline(), QStringLiteral("a"));
    // The overlay wins over the cell's own character until it is cleared, so it is reset before
    // the next cell is tried.
    caret.setOverlayCharacter(U'x');
    EXPECT_EQ(*caret.ctline(), QStringLiteral("x"));
    // U+2764 prefers text presentation: laid out with the text selector after it.
    caret.setOverlayCharacter(std::nullopt);
    caret.setText(cellOf(U'\u2764'));
    EXPECT_EQ(*caret.ctline(), QString::fromUtf8("\u2764\ufe0e"));
}

TEST_F(CaretViewTest, UnfocusedTerminalShowsAnEmptyCaretWhenTracked) {
    CaretView caret(nullptr, CursorStyle::steadyBlock,
                    {&t.painter, &t.styles, [this] { return focus; }});
    caret.setCaretColor(Qt::red);
    caret.setText(cellOf(U'A'));
    caret.resize(10, 18);
    focus = false;
    EXPECT_EQ(caret.grab().toImage().pixel(5, 5) == qRgb(255, 0, 0), false);
    focus = true;
    // Near the corner, where the block's fill is expected and not the letter's ink.
    EXPECT_EQ(caret.grab().toImage().pixel(1, 1), qRgb(255, 0, 0));
    // Without tracking, the focus callback no longer matters and the block stays filled.
    caret.tracksFocus = false;
    focus = false;
    EXPECT_EQ(caret.grab().toImage().pixel(1, 1), qRgb(255, 0, 0));
    // Clicks on the caret go through to the widget beneath it.
    EXPECT_TRUE(caret.testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
