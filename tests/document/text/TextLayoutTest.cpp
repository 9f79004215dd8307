#include "document/text/TextLayout.h"
#include "TextTestSupport.h"
#include "document/text/ParagraphLayoutCache.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLineSetting.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace pictavo;
using test::run;
using test::textAnnotation;

TEST(TextLayout, EdgeCasesOfPlainText) {
    const Annotation empty = textAnnotation("");
    const TextMetrics e = TextLayout::computeTextMetrics(empty);
    ASSERT_EQ(e.lines.size(), 1u);
    EXPECT_EQ(e.lineWidths, std::vector<double>{0});
    EXPECT_EQ(e.blockW, 1);
    EXPECT_EQ(e.blockH, e.lineH);
    EXPECT_DOUBLE_EQ(e.padX, 0.4 * 24);
    EXPECT_DOUBLE_EQ(e.padY, 0.22 * 24);
    EXPECT_FALSE(e.attrLines);

    // DejaVu Sans is 1.164 em tall, so the 1.34 cap does not bind: 28 pt at 24 pt.
    EXPECT_EQ(TextLayout::computeTextMetrics(textAnnotation("A")).lineH, 28);

    Annotation tiny = textAnnotation("a", "DejaVu Sans", 5);
    tiny.lineSpacingMul = 0.5;
    EXPECT_EQ(TextLayout::computeTextMetrics(tiny).lineH, 4);

    Annotation padded = textAnnotation("a");
    padded.textBoxPadX = 0;
    padded.textBoxPadY = 3;
    const TextMetrics p = TextLayout::computeTextMetrics(padded, 10.0, QString("x\n\ny"));
    EXPECT_EQ(p.padX, 0);
    EXPECT_EQ(p.padY, 3);
    EXPECT_EQ(p.lines, (std::vector<QString>{"x", "", "y"}));
    EXPECT_EQ(p.blockH, 3 * p.lineH);
}

TEST(TextLayout, WrapWidths) {
    struct Case {
        double wrap;
        bool wraps;
    } cases[] = {{0, false}, {1, false}, {1.5, true}, {120, true}};
    for (const Case &c : cases) {
        Annotation a = textAnnotation("one two three four five six");
        a.textWrapWidth = c.wrap;
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        if (c.wraps) {
            EXPECT_GT(m.lines.size(), 1u) << c.wrap;
            EXPECT_EQ(m.blockW, c.wrap);
            QString joined;
            for (const QString &l : m.lines) {
                EXPECT_FALSE(l.isEmpty());
                joined += l;
            }
            EXPECT_EQ(joined, a.text);
        } else {
            EXPECT_EQ(m.lines.size(), 1u) << c.wrap;
            EXPECT_EQ(m.blockW, std::ceil(m.lineWidths[0]));
        }
    }
}

TEST(TextLayout, WrappingKeepsGraphemeClustersWhole) {
    // A width narrower than any character: every line is exactly one cluster, and no surrogate
    // pair or emoji sequence is cut.
    const QString text = QString::fromUtf8("a😀e\u0301👍🏽漢");
    const auto lines = TextLayout::wrapParagraph(
        text, TextLayout::computeTextMetrics(textAnnotation("")).font, 1.5, 0);
    const std::vector<QString> clusters = TextLineSetting::graphemes(text);
    EXPECT_EQ(clusters.size(), 5u);
    EXPECT_EQ(lines, clusters);
    EXPECT_EQ(TextLayout::wrapParagraph("", QFont(), 10, 0), std::vector<QString>{QString()});
    // A ligature is a single glyph: it is not cut either.
    EXPECT_EQ(TextLayout::wrapParagraph(
                  "office", TextLayout::computeTextMetrics(textAnnotation("")).font, 1.5, 0),
              (std::vector<QString>{"o", "ffi", "c", "e"}));
}

TEST(TextLayout, RichText) {
    Annotation a = textAnnotation("abc\ndefgh");
    TextStyleRun big = run(2);
    big.fontSize = 48;
    big.color = std::vector<double>{1, 0, 0};
    TextStyleRun spanning = run(5); // "c\ndef": crosses the paragraph break
    spanning.color = std::vector<double>{0, 1};
    TextStyleRun rest = run(2);
    rest.color = std::vector<double>{0, 0, 1, 0.5};
    a.textRuns = {big, spanning, rest};
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    ASSERT_EQ(m.lines, (std::vector<QString>{"abc", "defgh"}));
    ASSERT_TRUE(m.attrLines);
    const auto &l0 = (*m.attrLines)[0].ranges, &l1 = (*m.attrLines)[1].ranges;
    ASSERT_EQ(l0.size(), 2u);
    EXPECT_EQ(l0[0].start, 0);
    EXPECT_EQ(l0[0].length, 2);
    EXPECT_EQ(l0[0].color, Color::rgba(1, 0, 0, 1));
    EXPECT_EQ(l0[1].start, 2);
    EXPECT_EQ(l0[1].length, 1);
    EXPECT_FALSE(l0[1].color); // two components: no colour
    ASSERT_EQ(l1.size(), 2u);
    EXPECT_EQ(l1[0].start, 0);
    EXPECT_EQ(l1[0].length, 3); // the newline counted one unit
    EXPECT_EQ(l1[1].color, Color::rgba(0, 0, 1, 0.5));
    // The 48 pt run makes the line taller than the 24 pt base line.
    EXPECT_GE(m.lineH, 2 * TextLayout::lineHeight(m.font, 1) - 2);
    EXPECT_GT(m.ascent, TextLineSetting::ascender(m.font) * 1.9);
    EXPECT_GT(m.textH, 50);
    EXPECT_EQ(m.blockW, std::ceil(std::max(m.lineWidths[0], m.lineWidths[1])));
    // Wrapped text has no runs: it is laid out plain.
    a.textWrapWidth = 200;
    EXPECT_FALSE(TextLayout::computeTextMetrics(a).attrLines);
}

// DejaVu Sans has an Oblique face (fonts-dejavu-extra); Noto Sans CJK JP has none (fonts-noto-cjk).
TEST(TextLayout, RichItalicObliquenessOnlyWithoutAnItalicFace) {
    struct Case {
        const char *family;
        double obliqueness;
    } cases[] = {{"Noto Sans CJK JP", 0.212}, {"DejaVu Sans", 0}};
    for (const Case &c : cases) {
        Annotation a = textAnnotation("abc", c.family);
        TextStyleRun r = run(3);
        r.italic = true;
        a.textRuns = {r};
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        ASSERT_TRUE(m.attrLines);
        EXPECT_DOUBLE_EQ((*m.attrLines)[0].ranges[0].attrs.obliqueness, c.obliqueness) << c.family;
    }
}

TEST(TextLayout, VerticalColumns) {
    Annotation a = textAnnotation(QString::fromUtf8("あい\nうえお"), "Noto Sans CJK JP");
    a.vertical = true;
    a.textWrapWidth = 10;
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    ASSERT_EQ(m.lineWidths.size(), 2u);
    EXPECT_EQ(m.lineWidths[0], 2 * m.lineH);
    EXPECT_EQ(m.lineWidths[1], 3 * m.lineH);
    EXPECT_EQ(m.blockH, 3 * m.lineH);
    EXPECT_EQ(m.blockW, 2 * std::ceil(1.06 * 24));
    EXPECT_EQ(m.kern, 0);
}

TEST(TextLayout, LineSeparatorsAndTabsStayOnTheLine) {
    const QFont font = TextLayout::computeTextMetrics(textAnnotation("")).font;
    auto glyphCount = [](const SetLine &l) {
        std::size_t n = 0;
        for (const SetGlyphRun &r : l.runs)
            n += r.glyphs.size();
        return n;
    };
    auto width = [&](const QString &s) { return TextLineSetting::setLine(s, {font, 0, 0}).width; };
    // A line separator inside a line does not end it: the text after it is set too.
    const SetLine separated =
        TextLineSetting::setLine(QString::fromUtf8("ab\u2028cd"), {font, 0, 0});
    EXPECT_GE(glyphCount(separated), 4u);
    EXPECT_GE(separated.width, width("abcd") - 0.01);
    std::vector<double> xs;
    for (const SetGlyphRun &r : separated.runs)
        for (const QPointF &p : r.positions)
            xs.push_back(p.x());
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    // A tab advances to the next stop of the engine's default 80-pixel grid, at any font size.
    EXPECT_NEAR(width("a\tb"), 80 + width("b"), 0.01);
    EXPECT_NEAR(width("abcdefg\tb"), 160 + width("b"), 0.01);
    const auto lines = TextLayout::wrapParagraph("a\tb c", font, 1000, 0);
    ASSERT_EQ(lines.size(), 1u);
}

// Hostile text: lone surrogates, variation selectors and joiners in odd places, keycap marks
// without a base, flags cut in half, marks at the start, tabs, right-to-left and CJK, emoji of
// both presentations. Wrapping at any width loses and adds nothing, every line sets to a finite
// width, and the glyph outlines can be made.
TEST(TextLayout, HostileTextWrapsWholeAndSets) {
    const char16_t units[] = {u'a',   u' ',   u'\t',  0xD83D, 0xDE00, 0xDC4D, 0xD83C,
                              0xDFFD, 0xDDEF, 0xDDF5, 0xFE0F, 0xFE0E, 0x200D, 0x20E3,
                              0x0301, 0x05D0, 0x0627, 0x6F22, 0x2764, 0x263A, u'1',
                              0x2028, 0x00A9, 0x231A, 0xFFFF, 0x0000, u'-',   0x3000};
    std::mt19937 random(77);
    const QFont font = TextLayout::computeTextMetrics(textAnnotation("")).font;
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int length = 1 + int(random() % 40);
        for (int i = 0; i < length; ++i)
            text.append(QChar(units[random() % std::size(units)]));
        text.replace(QChar(0x2028), QChar(' ')); // one paragraph
        for (const double width : {0.5, 30.0, 200.0}) {
            const std::vector<QString> lines = TextLayout::wrapParagraph(text, font, width, 0);
            ASSERT_FALSE(lines.empty());
            QString joined;
            for (const QString &line : lines) {
                joined += line;
                EXPECT_TRUE(std::isfinite(TextLineSetting::lineWidth(line, {font, 0, 0})))
                    << "round " << round;
            }
            EXPECT_EQ(joined, text) << "round " << round << " width " << width;
        }
        Annotation a = textAnnotation(text);
        a.textRuns = {run(1 + int(random() % length))};
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        EXPECT_FALSE(m.lines.empty());
        TextGlyphOutlines::textGlyphPath(a, QPointF(0, 0), m); // must not fail
    }
}

// Paragraphs laid out before are reused: laying the same text out again sets none, a changed
// paragraph is the only one set again, and every result equals a layout made with nothing
// remembered, whatever the font, wrap width and letter spacing the paragraph came with before.
TEST(TextLayout, RelaysOutOnlyTheParagraphsThatChanged) {
    const QString paragraphs[] = {"The first paragraph wraps over a few lines of this width.", "",
                                  "A second one, as long as the first, with a\ttab in it.",
                                  "Short.", "The last paragraph ends the text."};
    const QString text = QStringList(std::begin(paragraphs), std::end(paragraphs)).join('\n');
    const auto laidOut = [] { return ParagraphLayoutCache::laidOutOnThisThread(); };
    const auto fresh = [](const Annotation &a) {
        TextLineSetting::clearCaches();
        return TextLayout::computeTextMetrics(a);
    };
    const auto same = [](const TextMetrics &x, const TextMetrics &y) {
        return x.lines == y.lines && x.lineWidths == y.lineWidths && x.blockW == y.blockW &&
               x.blockH == y.blockH;
    };
    struct Case {
        const char *name;
        double wrap, letterSpacing, size;
    } cases[] = {{"wrapped", 180, 0, 24},   {"wider", 260, 0, 24},
                 {"spaced", 260, 0.1, 24},  {"smaller", 260, 0.1, 16},
                 {"unwrapped", 0, 0.1, 16}, {"width 1 does not wrap", 1, 0.1, 16}};
    TextLineSetting::clearCaches();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation a = textAnnotation(text, "DejaVu Sans", c.size);
        a.textWrapWidth = c.wrap;
        a.letterSpacing = c.letterSpacing;
        // Every earlier case left its paragraphs behind: none of them may stand in for these.
        const TextMetrics kept = TextLayout::computeTextMetrics(a);
        const std::uint64_t before = laidOut();
        const TextMetrics again = TextLayout::computeTextMetrics(a);
        EXPECT_EQ(laidOut() - before, 0u);
        EXPECT_TRUE(same(kept, again));
        // A key typed into the third paragraph.
        Annotation typed = a;
        typed.text.insert(int(text.indexOf("tab")), "x");
        const std::uint64_t typing = laidOut();
        const TextMetrics relaid = TextLayout::computeTextMetrics(typed);
        EXPECT_EQ(laidOut() - typing, 1u);
        const TextMetrics whole = fresh(typed);
        EXPECT_TRUE(same(relaid, whole));
        if (c.wrap > 1) {
            EXPECT_GT(whole.lines.size(), std::size(paragraphs));
        }
        // The next case starts with this one's paragraphs remembered.
        EXPECT_TRUE(same(kept, fresh(a)));
    }
    // Laying out with nothing remembered sets every paragraph (the empty one too).
    const std::uint64_t before = laidOut();
    fresh(textAnnotation(text));
    EXPECT_EQ(laidOut() - before, std::size(paragraphs));
}

TEST(TextLayout, ParagraphsSplitAtEveryLineFeed) {
    const struct {
        QString text;
        std::vector<QString> expected;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\n", {"one", ""}},
        {"\n", {"", ""}},
        {"a\nb\n\nc", {"a", "b", "", "c"}},
        {"\n\ntail", {"", "", "tail"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextLayout::paragraphs(c.text), c.expected) << c.text.toStdString();
}

// A character no installed font covers (U+074D) is laid out by Qt's box-drawing stand-in, which
// has no family: measuring such a text crashed on asking that font its family.
TEST(TextLayout, ACharacterNoFontCoversIsMeasured) {
    double alone = -1, between = -1;
    for (const char *text : {"\xdd\x8d", "a\xdd\x8d"
                                         "b"}) {
        const Annotation a = textAnnotation(QString::fromUtf8(text), "DejaVu Sans", 16);
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        // The uncovered character has nothing to draw; the letters beside it keep their widths.
        ASSERT_EQ(m.lines.size(), 1u) << text;
        EXPECT_GT(m.blockH, 0) << text;
        EXPECT_GE(m.lineWidths[0], 0) << text;
        (alone < 0 ? alone : between) = m.lineWidths[0];
    }
    EXPECT_GT(between, alone);
}
