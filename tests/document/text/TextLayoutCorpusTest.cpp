// Wrapping and setting a varied corpus must give the very same line breaks, widths and glyph
// positions as the reference recorded in the fixture, bit for bit: making layout faster must not
// move a single glyph. Run with PICTAVO_RECORD_LAYOUT_CORPUS=1 to write the fixture afresh (only
// after a change that means to alter layout, and read the difference).
#include "TextTestSupport.h"
#include "document/text/AnnotationFont.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <bit>
#include <gtest/gtest.h>

using namespace pictavo;
using test::textAnnotation;

namespace {

struct Case {
    const char *name;
    const char *family;
    double size;
    double wrap;
    double letterSpacing; // em
    const char *text;
};

const Case corpus[] = {
    {"latin", "DejaVu Sans", 24, 480, 0,
     "The quick brown fox jumps over the lazy dog while waves of AVATAR typography roll past "
     "0123456789 and Tavern AWAY fjord office, Yo! V.A.T. LAVA WAVY To Ty."},
    {"latin-narrow", "DejaVu Serif", 17.5, 90, 0,
     "Tavern AWAY fjord office 12:30 WAVY effective affluent ﬁnal ﬂow, (parenthesised) "
     "\"quoted\" — dashes–and–hyphens-in-a-row."},
    {"long-words", "DejaVu Sans", 24, 120, 0,
     "Supercalifragilisticexpialidocious pneumonoultramicroscopicsilicovolcanoconiosis a "
     "https://example.com/a/very/long/path/that/never/breaks?query=string&more=yes ok"},
    {"letter-spacing", "DejaVu Sans", 20, 200, 0.12,
     "Letter spaced AVATAR text with office ligatures and numbers 1234 5678 that wraps."},
    {"spaces-and-tabs", "DejaVu Sans Mono", 16, 150, 0,
     "a  b   c    d\tcolumn\tnext\t\tdouble    trailing    \tthen words after a tab  "},
    {"separators", "DejaVu Sans", 18, 160, 0,
     "first piece\u2028second piece after a line separator\u2029third after a paragraph one"},
    {"cjk", "Noto Sans CJK JP", 22, 200, 0,
     "日本語のテキストを折り返します。カタカナとひらがな、そして漢字が混ざった文章です。"
     "「括弧」や句読点、ｰ長音符も含みます。Latin words 混在 AVATAR."},
    {"cjk-spaced", "Noto Sans CJK JP", 22, 160, 0.05,
     "中文文本的换行测试，包括标点符号。한국어 텍스트도 줄 바꿈을 합니다."},
    {"arabic", "DejaVu Sans", 20, 180, 0,
     "مرحبا بالعالم هذا نص عربي طويل يلتف على عدة أسطر مع أرقام ١٢٣ و 456 أيضا."},
    {"hebrew-mixed", "DejaVu Sans", 20, 170, 0,
     "שלום עולם, זהו טקסט בעברית עם English words באמצע ומספרים 2024 בסוף השורה."},
    {"emoji", "DejaVu Sans", 24, 200, 0,
     "Emoji 😀 with 👍🏽 skin tones, a family 👨‍👩‍👧‍👦 and flags 🇯🇵🇫🇷 and ❤️ "
     "hearts "
     "☺ "
     "and keycaps 1️⃣ mixed into the text 🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉."},
    {"marks", "DejaVu Sans", 22, 140, 0,
     "Combining e\u0301 a\u0300\u0323 o\u0308\u0304 marks, Ǆ, ﬃ, and Zalgo "
     "z\u0351\u0352\u0353a\u0354\u0355l\u0356g\u0357o that wraps."},
    {"digits-only", "DejaVu Sans", 24, 60, 0,
     "123 456 789 0000 1111 2222 3333 4444 5555 (66) [77] 88.99 1,000,000"},
    {"paragraphs", "DejaVu Sans", 18, 220, 0,
     "A first paragraph that wraps over a couple of lines of text.\n\nAfter an empty one, "
     "a second.\n   indented third\nlast"},
    {"unwrapped", "DejaVu Sans", 24, 0, 0,
     "One line never wrapped, AVATAR office 😀 مرحبا שלום 日本語\nand a second one"},
    {"one-cluster-lines", "DejaVu Sans", 30, 2, 0, "Wé👍🏽日"},
};

Annotation annotationOf(const Case &c) {
    Annotation a = textAnnotation(QString::fromUtf8(c.text), QString(c.family), c.size);
    a.textWrapWidth = c.wrap;
    a.letterSpacing = c.letterSpacing;
    return a;
}

// The fixture holds one record per case: its line starts, the widths' exact bits and a digest
// of every glyph's outline rectangle at each alignment.
QString bits(double v) {
    return QString::number(std::bit_cast<quint64>(v), 16);
}

QString record(const Case &c) {
    Annotation a = annotationOf(c);
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    QStringList lines, widths;
    for (const QString &line : m.lines)
        lines << QString::number(line.size());
    for (double w : m.lineWidths)
        widths << bits(w);
    QStringList digests;
    for (std::int64_t align : {0, 1, 2}) {
        a.textAlign = align;
        const auto glyphs = TextGlyphOutlines::placedGlyphs(a, {0, 0}, m);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const auto &g : glyphs.value_or(std::vector<TextGlyphOutlines::PlacedGlyph>{})) {
            const QRectF r = g.controlRect;
            const QString s = bits(r.x()) + ' ' + bits(r.y()) + ' ' + bits(r.width()) + ' ' +
                              bits(r.height()) + ' ' + QString::number(g.path.elementCount()) + ';';
            hash.addData(s.toUtf8());
        }
        digests << QString::number(glyphs ? glyphs->size() : 0) + ':' +
                       QString::fromLatin1(hash.result().toHex().left(16));
    }
    return QString(c.name) + '\t' + lines.join(',') + '\t' + widths.join(',') + '\t' +
           digests.join(',');
}

} // namespace

TEST(TextLayoutCorpus, LinesWidthsAndPositionsAsRecorded) {
    AnnotationFont::fontsChanged(); // laid out afresh, not from an earlier test's caches
    const QString path = QStringLiteral(PICTAVO_TEXT_LAYOUT_CORPUS);
    if (qEnvironmentVariableIsSet("PICTAVO_RECORD_LAYOUT_CORPUS")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const Case &c : corpus)
            out.write((record(c) + '\n').toUtf8());
        GTEST_SKIP() << "recorded " << path.toStdString();
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList expected = QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), qsizetype(std::size(corpus)));
    for (int pass = 0; pass < 2; ++pass) // the second from the caches the first filled
        for (std::size_t k = 0; k < std::size(corpus); ++k)
            EXPECT_EQ(record(corpus[k]).toStdString(), expected[qsizetype(k)].toStdString())
                << "pass " << pass;
}

// Wrapping measures its lines as it goes, from the glyphs they share with their paragraph: each
// width must be what setting that line alone, with nothing cached, gives.
TEST(TextLayoutCorpus, EachWidthIsTheLineSetAlone) {
    for (const Case &c : corpus) {
        AnnotationFont::fontsChanged();
        const TextMetrics m = TextLayout::computeTextMetrics(annotationOf(c));
        ASSERT_EQ(m.lines.size(), m.lineWidths.size()) << c.name;
        for (std::size_t k = 0; k < m.lines.size(); ++k) {
            AnnotationFont::fontsChanged();
            EXPECT_EQ(m.lineWidths[k], TextLineSetting::lineWidth(m.lines[k], {m.font, m.kern, 0}))
                << c.name << " line " << k;
        }
    }
}
