/*
 * Checks how text annotations become SVG: the glyph fill, the rings around it, shadows, underlines
 * and run colours, and the cases that have no vector form. Most tests call elements() and look at
 * the returned list, then at the masks and filters the call left in the SVGDoc. The last test
 * exports a whole document and has an XML parser read it.
 */
#include "SvgTestSupport.h"

#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "document/Annotation.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

Annotation text(const QString &words = QStringLiteral("Hello")) {
    Annotation a(Tool::text, {20, 20}, {20, 20}, Color::rgba(0, 0, 0.8));
    a.text = words;
    a.fontSize = 24;
    return a;
}

SvgElements elements(SVGDoc &doc, const Annotation &a) {
    // Built once and shared by the tests, which is fine as it is const; what a call adds goes into
    // the caller's SVGDoc.
    static const CanvasDocument document = svgDocument(300, 200);
    return SvgEmitters::textElements(doc, a, document, nullptr);
}

// The x of a mask definition: its bounds' left edge.
double maskX(const std::string &def) {
    // The leading space keeps the search from matching an attribute that merely ends in x. The
    // pattern is 4 characters long, and stod stops at the closing quote.
    return std::stod(def.substr(def.find(" x=\"") + 4));
}

} // namespace

TEST(SvgText, EmptyTextAndBoxOnlyText) {
    SVGDoc doc;
    // An empty list and a missing value differ: empty text is handled with nothing to draw, while
    // a missing value would send it to a patch.
    const auto none = elements(doc, text(QString()));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_TRUE(doc.defs().empty());
    Annotation spaces = text(QStringLiteral("   "));
    spaces.filled = true;
    spaces.fillColor = Color::rgba(1, 1, 0);
    const auto box = elements(doc, spaces);
    ASSERT_TRUE(box && box->size() == 1u);
    EXPECT_TRUE(has((*box)[0], "fill=\"#ffff00\"")) << (*box)[0];
}

TEST(SvgText, LegacyShadowOnlyForPlainUnringedText) {
    struct Case {
        const char *name;
        void (*change)(Annotation &);
        bool shadow;
    };
    // An outline of 0.05 is enough to drop this shadow, although RingsStackOuterFirstInTheirMasks
    // shows that no ring is drawn at that width.
    const Case cases[] = {
        {"plain", [](Annotation &) {}, true},
        {"layered shadows instead", [](Annotation &a) { a.shadows = {ShadowSpec{}}; }, false},
        {"filled box", [](Annotation &a) { a.filled = true; }, false},
        {"ringed", [](Annotation &a) { a.outlineWidth = 0.05; }, false},
    };
    for (const Case &c : cases) {
        SVGDoc doc;
        Annotation a = text();
        a.hasTextShadow = true;
        c.change(a);
        const auto e = elements(doc, a);
        ASSERT_TRUE(e) << c.name;
        // The shadow must be the first element, as it lies beneath the glyphs.
        const bool found = !e->empty() && (*e)[0].rfind("<g filter=\"url(#f", 0) == 0;
        EXPECT_EQ(found, c.shadow) << c.name;
        if (found) {
            EXPECT_TRUE(has((*e)[0], "fill=\"#000\" fill-opacity=\"0.990\"/></g>")) << (*e)[0];
            EXPECT_TRUE(has(doc.defs()[0], "stdDeviation=\"1.50\"")) << doc.defs()[0];
            EXPECT_TRUE(has(doc.defs()[0], "dx=\"0\" dy=\"1\"")) << doc.defs()[0];
        }
    }
}

TEST(SvgText, RingsStackOuterFirstInTheirMasks) {
    SVGDoc doc;
    Annotation a = text();
    // A ring is a stroke centred on the glyph edge, so it needs twice its reach: ring 1 gets 2 * 2
    // = 4, and ring 2, lying outside it, 2 * (2 + 3) = 10.
    a.outlineWidth = 2;
    a.outline2Width = 3;
    const auto e = elements(doc, a);
    ASSERT_TRUE(e && e->size() == 3u);
    EXPECT_TRUE(has((*e)[0], "stroke-width=\"10\"")) << (*e)[0];
    EXPECT_TRUE(has((*e)[1], "stroke-width=\"4\"")) << (*e)[1];
    ASSERT_EQ(doc.defs().size(), 2u);
    // Ring 2's mask: the glyph bounds grown by 9, cut by the glyphs and ring 1's band.
    EXPECT_TRUE(has(doc.defs()[0], "fill=\"#000\"/><path")) << doc.defs()[0];
    EXPECT_TRUE(has(doc.defs()[0], "stroke=\"#000\" stroke-width=\"4\"")) << doc.defs()[0];
    // Ring 2 reaches 3 further than ring 1, so its mask starts 3 further left. The tolerance
    // covers two coordinates rounded to two decimals.
    EXPECT_NEAR(maskX(doc.defs()[1]) - maskX(doc.defs()[0]), 3, 0.011);

    a.outlineWidth = 0.05; // ring 2 needs ring 1
    SVGDoc bare;
    const auto plain = elements(bare, a);
    ASSERT_TRUE(plain && plain->size() == 1u);
    EXPECT_TRUE(bare.defs().empty());
}

TEST(SvgText, RunColoursAreClampedUpperCaseHex) {
    SVGDoc doc;
    Annotation a = text(QStringLiteral("abcdef"));
    TextStyleRun hot;
    hot.length = 3;
    // 1.5 clamps to FF, 0.0627 * 255 is about 16 and gives 10, and -1 clamps to 00. Full alpha
    // writes no fill-opacity.
    hot.color = std::vector<double>{1.5, 0.0627, -1, 1}; // stored values are not range-checked
    TextStyleRun soft;
    soft.length = 3;
    soft.color = std::vector<double>{0.2, 0.4, 0.6, 0.5};
    a.textRuns = {hot, soft};
    const auto e = elements(doc, a);
    ASSERT_TRUE(e);
    std::string all;
    // Joined, so that the checks do not depend on which element holds which run.
    for (const std::string &s : *e)
        all += s + "\n";
    EXPECT_TRUE(has(all, "fill=\"#FF1000\"/>")) << all;
    EXPECT_TRUE(has(all, "fill=\"#336699\" fill-opacity=\"0.500\"/>")) << all;
}

TEST(SvgText, PaintsRulesAndColourGlyphs) {
    SVGDoc doc;
    Annotation off = text();
    // Switching the stroke off removes the glyph fill only; the ring and the underline have paints
    // of their own.
    off.strokeEnabled = false;
    off.outlineWidth = 2;
    off.textUnderline = 1;
    const auto e = elements(doc, off);
    ASSERT_TRUE(e && e->size() == 2u) << "ring and underline, no glyph fill";
    EXPECT_EQ((*e)[0].rfind("<g mask=", 0), 0u);

    Annotation mesh = text();
    mesh.strokeKind = 2;
    EXPECT_FALSE(elements(doc, mesh));
    mesh.autoContrastText = true; // the contrast colour replaces any text paint
    const auto contrast = elements(doc, mesh);
    ASSERT_TRUE(contrast && contrast->size() == 1u);
    EXPECT_TRUE(has((*contrast)[0], "fill=\"#")) << (*contrast)[0];

    Annotation vertical = text();
    vertical.vertical = true;
    vertical.textUnderline = 1;
    const auto v = elements(doc, vertical);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 1u) << "vertical text has no underline";

    EXPECT_FALSE(elements(doc, text(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x8D\x8E"))))
        << "colour glyphs go to a patch";
}

// The words reach the file as an attribute value, where a raw quote, a control character or a lone
// surrogate would make the XML malformed.
TEST(SvgText, HostileWordsNeverBreakTheFile) {
    const QString hostile[] = {
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("a & b \"quoted\" 'single'"),
        QStringLiteral("]]> <![CDATA[ x"),
        QString::fromUtf16(u"ctl\u0001\u0008\u000B\u001F end"),
        QString(QChar(0xD800)) + QStringLiteral(" lone ") + QChar(0xDFFF),
        QString::fromUtf8("bad \xC3\x28 \xFF utf8"),
        QStringLiteral("--> <!-- comment"),
    };
    CanvasDocument doc = svgDocument(400, 300);
    std::vector<Annotation> list;
    for (const QString &h : hostile) {
        Annotation a = text(h);
        // Rows 35 apart put the seven texts at 10 to 220, inside the 300 high capture.
        a.start = {10, 10 + 35 * double(list.size())};
        a.opacity = 0.7;
        list.push_back(a);
    }
    Annotation counter(Tool::counter, {300, 40}, {300, 40}, Color::rgba(1, 0, 0));
    counter.counterSuffix = hostile[0];
    list.push_back(counter);
    doc.setAnnotations(list);
    const std::string svg = svgText(doc);
    ASSERT_FALSE(svg.empty());
    EXPECT_FALSE(has(svg, "<script")) << "markup in a text stays text";
    EXPECT_FALSE(has(svg, "\"quoted\""));
    // A translucent text fades as one group, which also names its words.
    EXPECT_TRUE(has(svg, "<g opacity=\"0.700\" aria-label=\"a &amp; b &quot;quoted&quot; "
                         "&apos;single&apos;\">"));
    QTemporaryDir dir;
    QFile f(dir.filePath("hostile.svg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(svg.data(), qint64(svg.size()));
    // Closing flushes the file before the other process reads it.
    f.close();
    QProcess lint;
    lint.start("xmllint", {"--noout", f.fileName()});
    // This also fails when xmllint cannot be started, so the test needs it on the path.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}
