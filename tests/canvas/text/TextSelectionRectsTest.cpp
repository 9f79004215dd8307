/*
 * Checks the rectangles that mark selected text against the places where the canvas puts its
 * glyphs. Text metrics are computed first, a layout is built from the annotation and those
 * metrics, and the layout turns character ranges into rectangles, one for each line a range
 * touches. It gives none when its own line breaks do not match those of the metrics.
 */
#include "canvas/interaction/text/DecoTextLayout.h"
#include "document/text/AnnotationFont.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

Annotation textNote(const QString &text, double size = 28) {
    Annotation a(Tool::text, {0, 0}, {0, 0}, Color::rgba(0, 0, 0));
    a.text = text;
    a.fontSize = size;
    return a;
}

// Where the canvas sets the glyph of `index` on line `line` (document units from the origin).
double canvasGlyphX(const Annotation &a, const TextMetrics &m, std::size_t line, int column) {
    // Sets the line again from the font and kerning of the metrics, which gives a position to
    // compare with that does not come from the layout under test.
    const SetLine set = TextLineSetting::setLine(StyledLine{m.lines[line], {}},
                                                 TextLayout::textAttrs(m.font, m.kern));
    const double w = m.lineWidths[line];
    const double x0 = a.textAlign == 2 ? m.blockW - w : a.textAlign == 1 ? (m.blockW - w) / 2 : 0;
    // Counts glyphs across all runs, so a column equals a character index only while each
    // character gives one glyph.
    int k = 0;
    for (const SetGlyphRun &run : set.runs)
        for (const QPointF &p : run.positions)
            if (k++ == column)
                return x0 + p.x();
    return x0 + w; // the end of the line
}

TEST(TextSelectionRects, OneRectanglePerLineOnTheCanvasGlyphs) {
    for (std::int64_t align : {0, 1, 2}) {
        SCOPED_TRACE(align);
        Annotation a = textNote("Hello there\nWorld");
        a.textAlign = align;
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        const DecoTextLayout l(a, m, 1, 0, {});
        // From the "l" of "Hello" to the "l" of "World".
        const auto rects = l.textSelectionRects(a.text, {{2, 15}}, false);
        // The end of a range is not part of it. The line feed is at 11 and "World" starts at 12,
        // so 15 ends before column 3 there, and the first line is marked from 2 to its end at 11.
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_NEAR(rects[0].left(), canvasGlyphX(a, m, 0, 2), 0.5);
        EXPECT_NEAR(rects[0].right(), canvasGlyphX(a, m, 0, 11), 0.5);
        EXPECT_NEAR(rects[1].left(), canvasGlyphX(a, m, 1, 0), 0.5);
        EXPECT_NEAR(rects[1].right(), canvasGlyphX(a, m, 1, 3), 0.5);
        EXPECT_DOUBLE_EQ(rects[0].top(), 0);
        EXPECT_DOUBLE_EQ(rects[1].top(), l.lineHeight());
        EXPECT_DOUBLE_EQ(rects[1].height(), l.lineHeight());
        // Two ranges on one line give two rectangles, in range order.
        EXPECT_EQ(l.textSelectionRects(a.text, {{0, 1}, {3, 4}, {3, 3}}, false).size(), 2u);
    }
}

TEST(TextSelectionRects, NoneWhileComposingForTheLineFeedAloneOrWhenTheBreaksDiffer) {
    const Annotation a = textNote("Hello\nWorld");
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const DecoTextLayout l(a, m, 1, 0, {});
    EXPECT_TRUE(l.textSelectionRects(a.text, {{1, 8}}, true).empty());
    // Index 5 is the line feed, which has no glyph to mark.
    EXPECT_TRUE(l.textSelectionRects(a.text, {{5, 6}}, false).empty());
    EXPECT_TRUE(l.textSelectionRects(a.text, {{4, 4}}, false).empty());
    // A range across the break does give rectangles, so the empty results above come from their
    // own conditions.
    EXPECT_FALSE(l.textSelectionRects(a.text, {{4, 7}}, false).empty());
    // The view's string has a line the canvas did not lay out.
    EXPECT_TRUE(l.textSelectionRects("Hello\nWorld\nmore", {{0, 3}}, false).empty());

    // Wrapped text: the view breaks at its own width, the metrics at another.
    Annotation wrapped = textNote("the quick brown fox jumps over the lazy dog");
    wrapped.textWrapWidth = 400;
    const TextMetrics wide = TextLayout::computeTextMetrics(wrapped);
    // The check below needs exactly two lines, which depends on the font's widths, so the test
    // stops here if they differ.
    ASSERT_EQ(wide.lines.size(), 2u);
    EXPECT_EQ(DecoTextLayout(wrapped, wide, 1, 0, {})
                  .textSelectionRects(wrapped.text, {{0, 30}}, false)
                  .size(),
              2u);
    // The layout now wraps at 120 while the metrics still hold the breaks made at 400.
    Annotation narrow = wrapped;
    narrow.textWrapWidth = 120;
    EXPECT_TRUE(DecoTextLayout(narrow, wide, 1, 0, {})
                    .textSelectionRects(wrapped.text, {{0, 30}}, false)
                    .empty());
}

TEST(TextSelectionRects, LinesFollowTheFontAtLeastFourHigh) {
    Annotation a = textNote("x", 10);
    a.lineSpacingMul = 1;
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const QFontMetricsF fm(m.font);
    // The natural height is capped at 13.4 and rounded up, so it is at most 14.
    const double natural = std::ceil(std::min(13.4, fm.ascent() + fm.descent()));
    EXPECT_DOUBLE_EQ(DecoTextLayout(a, m, 1, 0, {}).lineHeight(), std::max(4.0, natural));
    // A tenth of that height is at most 1.4, so the lower limit of 4 decides.
    a.lineSpacingMul = 0.1;
    EXPECT_DOUBLE_EQ(DecoTextLayout(a, TextLayout::computeTextMetrics(a), 1, 0, {}).lineHeight(),
                     4);
}

} // namespace
} // namespace pictavo
