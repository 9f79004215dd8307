#include "document/text/TextLineSetting.h"
#include "TextTestSupport.h"
#include "document/text/AnnotationFont.h"
#include "document/text/GlyphFace.h"
#include "document/text/TextLayout.h"
#include "document/text/TextShaping.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <hb.h>
#include <thread>

using namespace pictavo;
using test::textAnnotation;

namespace {

const char *const dejavuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *const dejavuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A character's advance straight from the font file: design units scaled to `size` pixels.
double designAdvance(const char *file, char32_t c, double size) {
    hb_blob_t *blob = hb_blob_create_from_file(file);
    hb_face_t *face = hb_face_create(blob, 0);
    hb_font_t *font = hb_font_create(face);
    const int upem = int(hb_face_get_upem(face));
    hb_font_set_scale(font, upem, upem);
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font, c, &glyph);
    const double advance = double(hb_font_get_glyph_h_advance(font, glyph)) * size / upem;
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return advance;
}

struct PlacedGlyph {
    quint32 glyph;
    double x;
    QString family;
    bool operator<(const PlacedGlyph &o) const { return x < o.x; }
};

std::vector<PlacedGlyph> placed(const SetLine &line) {
    std::vector<PlacedGlyph> out;
    for (const SetGlyphRun &r : line.runs)
        for (std::size_t j = 0; j < r.glyphs.size(); ++j)
            out.push_back({r.glyphs[j], r.positions[j].x(), r.face->family()});
    std::sort(out.begin(), out.end());
    return out;
}

// Qt's own layout of the same line, at a whole-pixel size (where its engines do not round).
std::vector<PlacedGlyph> qtPlaced(const QString &text, const QFont &font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<PlacedGlyph> out;
    for (const QGlyphRun &r : layout.glyphRuns()) {
        const auto glyphs = r.glyphIndexes();
        const auto positions = r.positions();
        for (qsizetype j = 0; j < glyphs.size(); ++j)
            out.push_back({glyphs[j], positions[j].x(), r.rawFont().familyName()});
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// A monospaced family measures fixed-pitch at any size, and every glyph sits at the sum of the
// advances before it.
TEST(TextLineSetting, WidthsAndPositionsAreDesignAdvances) {
    struct Case {
        const char *file;
        const char *family;
        const char *text;
        double size;
    } cases[] = {
        {dejavuMono, "DejaVu Sans Mono", "iiii", 29.5},
        {dejavuMono, "DejaVu Sans Mono", "WWWW", 29.5},
        {dejavuMono, "DejaVu Sans Mono", "WWWW", 13.3},
        {dejavuSans, "DejaVu Sans", "iiii", 37.25},
    };
    for (const Case &c : cases) {
        const double advance = designAdvance(c.file, c.text[0], c.size);
        const TextMetrics m =
            TextLayout::computeTextMetrics(textAnnotation(c.text, c.family, c.size));
        EXPECT_NEAR(m.lineWidths[0], 4 * advance, 1e-9) << c.family << " " << c.text;
        const SetLine line = TextLineSetting::setLine(QString(c.text), {m.font, 0, 0});
        double pen = 0;
        for (const SetGlyphRun &r : line.runs)
            for (std::size_t j = 0; j < r.glyphs.size(); ++j) {
                EXPECT_NEAR(r.positions[j].x(), pen, 1e-9) << c.text << " glyph " << j;
                EXPECT_NEAR(r.advances[j], advance, 1e-9) << c.text << " glyph " << j;
                pen += r.advances[j];
            }
        EXPECT_NEAR(line.width, pen, 1e-9) << c.text;
    }
}

// Missing characters come from the fallback font Qt's font database picks, text of both
// directions is ordered as Qt orders it, and every glyph lands where Qt's layout puts it. (Emoji
// differ on purpose: they take the colour emoji font even where another font has a plain glyph,
// which Qt's layout does not do; see the text painter's tests.)
TEST(TextLineSetting, SettingAgreesWithQtLayout) {
    struct Case {
        const char *family;
        const char *text;
        // Qt scales a colour bitmap face's strike advances; the design advances (HarfBuzz's
        // own) differ from those by a few pixels, so only glyphs and faces are compared.
        bool samePositions = true;
    } cases[] = {
        {"DejaVu Sans", "ab漢字、cd"},         // CJK inside Latin
        {"Noto Sans CJK JP", "テキスト Wave"}, // Latin inside CJK
        {"DejaVu Serif", "x\u2680y"}, // a die face the serif face lacks (and DejaVu Sans has)
        {"Noto Sans CJK JP", "絵文字🍎👍🏽です", false}, // colour emoji sequences
        {"DejaVu Sans", "abc שלום def"},           // right to left inside left to right
        {"DejaVu Sans", "שלום abc"},               // a right-to-left paragraph
        {"DejaVu Sans", "q\u0308 e\u0301 office"}, // marks, a ligature
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QFont font = AnnotationFont::make(QString(c.family), 0, false, 24);
        const std::vector<PlacedGlyph> ours = placed(TextLineSetting::setLine(text, {font, 0, 0}));
        const std::vector<PlacedGlyph> qt = qtPlaced(text, font);
        ASSERT_EQ(ours.size(), qt.size()) << c.text;
        for (std::size_t j = 0; j < ours.size(); ++j) {
            EXPECT_EQ(ours[j].glyph, qt[j].glyph) << c.text << " glyph " << j;
            if (c.samePositions) {
                EXPECT_NEAR(ours[j].x, qt[j].x, 0.5) << c.text << " glyph " << j;
            }
            EXPECT_EQ(ours[j].family, qt[j].family) << c.text << " glyph " << j;
            EXPECT_NE(ours[j].glyph, 0u) << c.text << " glyph " << j;
        }
    }
}

// Wrapped lines take their glyphs from their paragraph where that is safe; setting a line must
// give exactly what shaping it alone gives, kerning across the cut included.
TEST(TextLineSetting, WrappedLinesSetAsWhenShapedAlone) {
    struct Case {
        const char *family;
        const char *text;
        double wrap;
        double kern;
    } cases[] = {
        {"DejaVu Sans", "AVATAR Wave To Ty office, Yo! 0123 V.A.T. LAVA", 90, 0},
        {"DejaVu Sans", "AVATAR Wave To Ty office, Yo! 0123 V.A.T. LAVA", 31, 0}, // words cut
        {"DejaVu Serif", "Tavern AWAY fjord office 12:30 WAVY", 120, 1.5},
        {"Noto Sans CJK JP", "日本語のテキスト、カタカナ。Wave AVATAR", 100, 0},
    };
    for (const Case &c : cases) {
        const QFont font = AnnotationFont::make(QString(c.family), 0, false, 23.5);
        const std::vector<QString> lines =
            TextLayout::wrapParagraph(QString::fromUtf8(c.text), font, c.wrap, c.kern);
        ASSERT_GT(lines.size(), 2u) << c.text;
        std::vector<SetLine> wrapped;
        for (const QString &line : lines)
            wrapped.push_back(TextLineSetting::setLine(line, {font, c.kern, 0}));
        AnnotationFont::fontsChanged(); // nothing shaped is remembered now
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const SetLine alone = TextLineSetting::setLine(lines[k], {font, c.kern, 0});
            EXPECT_EQ(alone.width, wrapped[k].width) << c.text << " line " << k;
            const auto a = placed(alone), w = placed(wrapped[k]);
            ASSERT_EQ(a.size(), w.size()) << c.text << " line " << k;
            for (std::size_t j = 0; j < a.size(); ++j) {
                EXPECT_EQ(a[j].glyph, w[j].glyph) << c.text << " line " << k;
                EXPECT_EQ(a[j].x, w[j].x) << c.text << " line " << k;
            }
        }
    }
}

// A font registered from memory has no file to open; it is read through Qt's tables and sets
// exactly like the file it was copied from.
TEST(TextLineSetting, FontsKnownOnlyFromMemorySetLikeTheirFile) {
    const QString from = "DejaVu Sans", to = "Zq Pictavo2";
    const QByteArray bytes = test::renamedDejaVuSans(to);
    if (bytes.isEmpty())
        GTEST_SKIP() << "DejaVuSans.ttf not installed";
    ASSERT_GE(QFontDatabase::addApplicationFontFromData(bytes), 0);
    AnnotationFont::fontsChanged();

    const QString text = "Wave AVATAR office";
    const SetLine copy =
        TextLineSetting::setLine(text, {AnnotationFont::make(to, 0, false, 21.5), 0, 0});
    const SetLine original =
        TextLineSetting::setLine(text, {AnnotationFont::make(from, 0, false, 21.5), 0, 0});
    ASSERT_FALSE(copy.runs.empty());
    EXPECT_EQ(copy.runs.front().face->family(), to);
    EXPECT_EQ(copy.width, original.width);
    const auto a = placed(copy), b = placed(original);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t j = 0; j < a.size(); ++j) {
        EXPECT_EQ(a[j].glyph, b[j].glyph);
        EXPECT_EQ(a[j].x, b[j].x);
    }
    EXPECT_EQ(copy.runs.front().face->outline(a[1].glyph),
              original.runs.front().face->outline(b[1].glyph));
}

// Exports set text on other threads while the font database may change: every thread gets the
// lines a single thread gets.
TEST(TextLineSetting, ConcurrentSettingAgrees) {
    const QString texts[] = {"Wave AVATAR office", QString::fromUtf8("ab漢字cd"),
                             QString::fromUtf8("abc שלום"), "iiii WWWW"};
    const QFont font = AnnotationFont::make(QString("DejaVu Sans"), 0, false, 19.5);
    std::vector<double> expected;
    for (const QString &t : texts)
        expected.push_back(TextLineSetting::setLine(t, {font, 0, 0}).width);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const QFont own = AnnotationFont::make(QString("DejaVu Sans"), 0, false, 19.5);
            for (int i = 0; i < 60; ++i) {
                if (t == 0 && i % 10 == 0)
                    AnnotationFont::fontsChanged();
                const std::size_t k = std::size_t(i + t) % std::size(texts);
                if (TextLineSetting::setLine(texts[k], {own, 0, 0}).width != expected[k])
                    ++mismatches;
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// Lines cut from a paragraph point into the paragraph's glyphs rather than copying them, and so
// do lines cut from such a line in turn; each holds the glyphs after the paragraph is gone and
// reads exactly as the same text shaped alone.
TEST(TextShaping, LinesCutFromAParagraphShareItsGlyphs) {
    TextShaping::clearCache();
    const QFont font = AnnotationFont::make(QString("DejaVu Sans"), 0, false, 20);
    const auto spanOf = [&](const QString &text) {
        return TextShaping::Span{0, int(text.size()), font, true};
    };
    const QString paragraph = "Wave office AVATAR Tavern fjord";
    auto shaped = TextShaping::shapeLine(paragraph, {spanOf(paragraph)});
    ASSERT_EQ(shaped->items.size(), 1u);
    const TextShaping::GlyphRange whole = shaped->items.front().glyphs;
    const auto inParagraph = [&](const TextShaping::ShapedLine &line) {
        const TextShaping::GlyphRange &g = line.items.front().glyphs;
        return g.begin() >= whole.begin() && g.end() <= whole.end();
    };
    const auto lines = TextShaping::shareLines(*shaped, spanOf(paragraph), {0, 5, 19});
    ASSERT_EQ(lines.size(), 3u);
    for (const auto &line : lines) {
        ASSERT_TRUE(line);
        EXPECT_TRUE(inParagraph(*line)) << line->text.toStdString();
    }
    EXPECT_EQ(lines[1]->text, "office AVATAR ");
    // The middle line, wrapped again as a text of its own.
    const auto cut = TextShaping::shareLines(*lines[1], spanOf(lines[1]->text), {0, 7});
    ASSERT_EQ(cut.size(), 2u);
    for (const auto &line : cut) {
        ASSERT_TRUE(line);
        EXPECT_TRUE(inParagraph(*line)) << line->text.toStdString();
    }
    std::vector<std::shared_ptr<const TextShaping::ShapedLine>> all = lines;
    all.insert(all.end(), cut.begin(), cut.end());
    shaped.reset();
    TextShaping::clearCache(); // nothing holds the paragraph now but the lines cut from it
    for (const auto &line : all) {
        const auto alone = TextShaping::shapeLine(line->text, {spanOf(line->text)});
        ASSERT_EQ(alone->items.size(), 1u);
        const TextShaping::Item &a = alone->items.front(), &s = line->items.front();
        ASSERT_EQ(a.glyphs.size(), s.glyphs.size()) << line->text.toStdString();
        for (std::size_t j = 0; j < a.glyphs.size(); ++j) {
            EXPECT_EQ(a.glyphs[j].id, s.glyphs[j].id) << line->text.toStdString() << " " << j;
            EXPECT_EQ(a.cluster(a.glyphs[j]), s.cluster(s.glyphs[j]))
                << line->text.toStdString() << " " << j;
            EXPECT_EQ(a.glyphs[j].advance, s.glyphs[j].advance)
                << line->text.toStdString() << " " << j;
        }
    }
    TextShaping::clearCache();
}

// A line looked up alone after its paragraph was wrapped, by the text the layout gave (shared)
// or by an equal copy, comes from the paragraph's glyphs, not shaped again, and reads as the
// same text shaped alone; a different font or ligature setting is not served from it.
TEST(TextShaping, LineLookedUpAloneAfterItsParagraphWasWrapped) {
    AnnotationFont::fontsChanged();
    const QFont font = AnnotationFont::make(QString("DejaVu Sans"), 0, false, 20);
    const QFont other = AnnotationFont::make(QString("DejaVu Serif"), 0, false, 20);
    const QString paragraph = "Wave office AVATAR Tavern fjord Yo! WAVY lava office Tavern";
    const TextLineSetting::WrappedParagraph wrapped =
        TextLineSetting::wrap(paragraph, {font, 0, 0}, 120, true);
    ASSERT_GT(wrapped.lines.size(), 2u);
    const auto shape = [](const QString &text, const QFont &f, bool ligatures) {
        return TextShaping::shapeLine(text, {{0, int(text.size()), f, ligatures}});
    };
    // What each line gives before any was looked up, with ligatures off, and in another font.
    std::vector<std::shared_ptr<const TextShaping::ShapedLine>> noLigatures, otherFont;
    for (const QString &line : wrapped.lines) {
        noLigatures.push_back(shape(line, font, false));
        otherFont.push_back(shape(line, other, true));
    }
    std::vector<std::shared_ptr<const TextShaping::ShapedLine>> found;
    for (std::size_t k = 0; k < wrapped.lines.size(); ++k) {
        const QString &line = wrapped.lines[k];
        const QString copy(line.constData(), line.size()); // equal text, not shared
        const auto alone = shape(k % 2 ? copy : line, font, true);
        ASSERT_EQ(alone->items.size(), 1u);
        EXPECT_EQ(alone->items.front().clusterBase, int(wrapped.starts[k]))
            << "line " << k << " keeps the paragraph's glyphs";
        EXPECT_EQ(shape(line, font, true), alone) << "line " << k << " is stored";
        EXPECT_EQ(noLigatures[k]->items.front().clusterBase, 0) << "line " << k;
        EXPECT_NE(otherFont[k]->items.front().face, alone->items.front().face) << "line " << k;
        found.push_back(alone);
    }
    AnnotationFont::fontsChanged(); // nothing shaped is remembered now
    for (std::size_t k = 0; k < found.size(); ++k) {
        const auto fresh = shape(wrapped.lines[k], font, true);
        ASSERT_EQ(fresh->items.front().clusterBase, 0) << "line " << k << " shaped alone";
        const TextShaping::Item &a = fresh->items.front(), &s = found[k]->items.front();
        ASSERT_EQ(a.glyphs.size(), s.glyphs.size()) << "line " << k;
        for (std::size_t j = 0; j < a.glyphs.size(); ++j) {
            EXPECT_EQ(a.glyphs[j].id, s.glyphs[j].id) << "line " << k << " glyph " << j;
            EXPECT_EQ(a.cluster(a.glyphs[j]), s.cluster(s.glyphs[j])) << "line " << k;
            EXPECT_EQ(a.glyphs[j].advance, s.glyphs[j].advance) << "line " << k;
        }
    }
    AnnotationFont::fontsChanged();
}

// Lines shared from a paragraph count in the cache's bound: wrapping a paragraph holds about
// twice its text, and wrapping many long paragraphs never holds more than the bound.
TEST(TextShapingCache, LinesSharedFromAParagraphCountInTheBound) {
    TextShaping::clearCache();
    const QFont font = AnnotationFont::make(QString("DejaVu Sans"), 0, false, 20);
    // Numbered words: no two lines of a paragraph are the same text (one entry).
    const auto paragraphOf = [](int serial, int units) {
        QString text = QString::number(serial) + QLatin1Char(' ');
        for (int word = 0; text.size() < units; ++word)
            text += QStringLiteral("Wave%1 office AVATAR ").arg(word);
        return text.left(units);
    };
    const QString first = paragraphOf(0, 20'000);
    const auto wrapped = TextLineSetting::wrap(first, {font, 0, 0}, 300, true);
    ASSERT_GT(wrapped.lines.size(), 10u);
    const qsizetype held = TextShaping::cachedUnitsHeld();
    EXPECT_GT(held, 2 * first.size() * 9 / 10) << "the paragraph and its lines";
    EXPECT_LE(held, 2 * first.size());
    qsizetype most = 0;
    for (int i = 1; i <= 30; ++i) {
        TextLineSetting::wrap(paragraphOf(i, 100'000), {font, 0, 0}, 300, true);
        most = std::max(most, TextShaping::cachedUnitsHeld());
    }
    EXPECT_LE(most, qsizetype(1) << 20);
    EXPECT_GT(most, (qsizetype(1) << 20) / 2) << "the cache still fills";
    TextShaping::clearCache();
    EXPECT_EQ(TextShaping::cachedUnitsHeld(), 0);
}

// The shaped-line cache is bounded by the text it holds. When a new line does not fit, the
// oldest lines leave, not every line: a line shaped just before is still there afterwards.
TEST(TextShapingCache, OldestLinesLeaveFirst) {
    TextShaping::clearCache();
    const QFont font = AnnotationFont::make(QString("DejaVu Sans"), 0, false, 20);
    const auto shape = [&](const QString &text) {
        return TextShaping::shapeLine(text, {{0, int(text.size()), font, true}});
    };
    const auto line = [](int serial, int units) {
        return QString::number(serial).rightJustified(8, QLatin1Char('0')) +
               QString(units - 8, QLatin1Char('a'));
    };
    const auto first = shape(line(0, 200'000));
    EXPECT_EQ(shape(line(0, 200'000)), first) << "a line shaped again comes from the cache";
    for (int i = 1; i <= 4; ++i)
        shape(line(i, 200'000));
    const auto recent = shape(line(4, 200'000));
    shape(line(5, 200'000)); // 1,200,000 units in all: more than the cache holds
    EXPECT_NE(shape(line(0, 200'000)), first) << "the oldest line left";
    EXPECT_EQ(shape(line(4, 200'000)), recent) << "a recent line stayed";
    TextShaping::clearCache();
}
